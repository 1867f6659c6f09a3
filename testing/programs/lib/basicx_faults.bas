' vandrel: --no-code --language=basicx --target-device=TQ24 --error-limit=1000
' Library routines whose BasicX forms are narrower: extra parameters, parameter types and
' conversions that BasicX does not have are refused at their lines.
Option Explicit
Dim q(1 To 20) As Byte
Dim words(1 To 4) As Integer

Public Sub Main()
    Dim b As Byte, i As Integer, s As String, f As Single, l As Long, ok As Boolean
    b = Asc(s, 2) ' expect-error: for BasicX a second parameter to "Asc" is not supported
    b = Asc(s)
    Call WaitForInterrupt(0, 1) ' expect-error: for BasicX a second parameter to "WaitForInterrupt" is not supported
    b = GetBit(l, i) ' expect-error: for BasicX the second parameter to "GetBit" must be of type Byte
    b = GetBit(l, b)
    Call PutBit(l, b, 1)
    Call PutBit(l, 256, 1) ' expect-error: for BasicX the second parameter to "PutBit" must be of type Byte
    b = GetBit(l, -1) ' expect-error: for BasicX the second parameter to "GetBit" must be of type Byte
    Call PutBit(l, 3, 300) ' expect-error: for BasicX the third parameter to "PutBit" must be of type Byte
    Call PutBit(l, b, b)
    s = Mid("abc", 1, 2) ' expect-error: for BasicX the first parameter to "Mid" cannot be a literal string
    s = Mid(s, 1) ' expect-error: for BasicX the third parameter to "Mid" must be supplied
    Mid(s, 1) = "x" ' expect-error: for BasicX the third parameter to "Mid" must be supplied
    Mid(s, 1, 1) = "x"
    Call PutDAC(5, i, b) ' expect-error: for BasicX the second parameter to "PutDAC" must be of type Single
    Call PutDAC(5, f, b, b) ' expect-error: for BasicX the fourth parameter to "PutDAC" is not allowed
    Call X10cmd(1, 2, 3, 4, 5, 6) ' expect-error: in BasicX mode the optional flags parameter to "X10cmd" is not supported
    Call GetDate(i, b, b, l) ' expect-error: for BasicX the fourth parameter to "GetDate" is not supported
    Call GetTime(b, b, f, l) ' expect-error: for BasicX the fourth parameter to "GetTime" is not supported
    b = GetDayOfWeek(i) ' expect-error: for BasicX "GetDayOfWeek" takes no parameters
    Call InputCapture(words, 2, 0, 5) ' expect-error: "InputCapture", the timeout parameter is not supported for BasicX
    Call OpenSPI(1, 2, 3, 4) ' expect-error: the fourth parameter to "OpenSPI" is not supported for BasicX
    Call CPUsleep(1) ' expect-error: for VM devices the additional parameter for "CPUsleep" is not supported
    i = GetADC(5, f, f) ' expect-error: for BasicX the additional parameters for "GetADC" are not supported
    Call OpenQueue(q) ' expect-error: "OpenQueue", the second parameter must be specified in BasicX mode

    ' Conversions that BasicX leaves out.
    l = CuLng(f) ' expect-error: "CuLng", conversion from Single to UnsignedLong is not supported for BasicX
    b = CByte(s) ' expect-error: "CByte", conversion from String to Byte is not supported for BasicX
    f = CSng(s) ' expect-error: "CSng", conversion from String to Single is not supported for BasicX
    b = CByte(f)

    ' System values of Vandrel mode.
    b = Register.Console.EOL ' expect-error: built-in "Register.Console.EOL" is not available in BasicX mode
    l = Register.RTCTick

    ' Routines that exist only in Vandrel mode are unknown names here.
    Call DelayCycles(5) ' expect-error: reference to undefined subroutine "DelayCycles"
End Sub
