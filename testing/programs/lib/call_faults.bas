' vandrel: --no-code --target-device=TQ24 --error-limit=1000
' Calls of library routines that break a routine's own rules on a VM device, each
' reported at its line; the valid forms beside them pass.
Option Explicit
Dim q(1 To 20) As Byte
Dim small(1 To 4) As Byte
Dim grid(1 To 3, 1 To 4) As Byte
Dim words(1 To 4) As Integer

Public Enum Color
    Red
    Green
End Enum

Public Sub Main()
    Dim b As Byte, i As Integer, s As String, f As Single, c As Color, ok As Boolean

    ' Routines that exist only for other targets.
    Call DeepSleep(5, 1) ' expect-error: library routine "DeepSleep" is only available for the ESP8266
    Call DelayCycles(5) ' expect-error: library routine "DelayCycles" is not available for VM devices
    Call NoOp() ' expect-error: "NoOp" is only available for native mode targets
    Call BitCopy(i, 1, i, 2, 3) ' expect-error: "BitCopy" is not available for the TQ24
    Call OpenX10(1, q, q) ' expect-error: "OpenX10" is not available for the TQ24
    Call DefineBus(1, 2, 3, 4) ' expect-error: "DefineBus" is not available for the TQ24
    Call OpenSPI(1, 2, 3, 4) ' expect-error: the fourth parameter to "OpenSPI" is not available for the TQ24
    Call OpenSPI(1, 2, 3)

    ' Counts that the parameter list alone would let through.
    Call GetQueue(q, b, 1, 0.5) ' expect-error: "GetQueue" requires 3 or 5 parameters, 4 provided
    Call GetQueue(q, b, 1)
    Call GetQueue(q, b, 1, 0.5, ok)
    Call TQCmdMode(1, 2) ' expect-error: "TQCmdMode" requires 1 Boolean or Byte parameter, 2 provided
    Call TQCmdMode(s) ' expect-error: subroutine "TQCmdMode", type conflict parameter 1, formal:Boolean or Byte, actual:String
    Call TQCmdMode(True)
    Call TQCmdMode(b)
    Call TQCmdMode()

    ' Arguments that must be of one type.
    i = Max(i, 5)
    i = Min(5, i)
    i = Max(i, 5.0) ' expect-error: the parameters to "Max" must be of the same type, parameter 1: Integer, parameter 2: real constant
    f = Min(f, 2.5)
    f = IIf(b = 1, 2, s) ' expect-error: the second and third parameters to "IIf" must be of the same type, parameter 2: integer constant, parameter 3: String
    s = IIf(b = 1, "a", s)
    b = CStrHex(s) ' expect-error: the parameter to "CStrHex" must be numeric, Enum or Boolean
    s = CStrHex(ok)
    b = CBit(c) ' expect-error: "CBit", type conflict parameter 1, formal:numeric, actual:Color
    c = CType(1, Color)
    c = CType(Red, 5) ' expect-error: "CType", type conflict parameter 2, formal:Enum, actual:integer constant
    i = CType(s, "Integer") ' expect-error: invoking "CType" in this manner is invalid for VM devices
    ok = TargetHas(s) ' expect-error: parameter 1 to "TargetHas" must be a string whose value is known at compile time
    ok = TargetHas("RTC")
    Call InputCapture(b, 2, 0) ' expect-error: "InputCapture", type conflict parameter 1, formal:array of Byte, actual:Byte ' expect-error: subroutine "InputCapture", type conflict parameter 1, formal:Any 16-bit, actual:Byte
    Call InputCapture(words, 2, 0)

    ' Array names and their dimensions.
    i = LBound(q, 2) ' expect-error: "LBound", parameter 2 must be a constant referring to a dimension of the array
    i = UBound(grid, 2)
    i = Span(grid, i) ' expect-error: "Span", parameter 2 must be a constant referring to a dimension of the array
    i = UBound(i) ' expect-error: "UBound", parameter 1 must be an array name
    i = UBound(q, 1, 2) ' expect-error: "UBound" requires 1 or 2 parameters, 3 provided
    i = SizeOf(q, i) ' expect-error: "SizeOf" requires 1 parameter, 2 provided
    i = SizeOf(1 + 2) ' expect-error: "SizeOf", parameter 1 must be a variable, array or data type name
    i = SizeOf(grid(1)) ' expect-error: array "grid" requires 2 index expressions ' expect-error: "SizeOf", parameter 1, array reference must have no dimensions or all dimensions
    i = SizeOf(grid(1, 2)) + SizeOf(grid) + SizeOf(Color)
    i = MemAddress(i, b) ' expect-error: "MemAddress" requires 1 parameter, 2 provided
    i = MemAddress(q)

    ' A conversion counts its arguments whatever its first one's type.
    b = CByte(s, 2) ' expect-error: function "CByte" requires 1 parameter, 2 provided
    i = CInt(s, 9, 9) ' expect-error: function "CInt" requires 1 parameter, 3 provided
    i = CuInt(s, 1) ' expect-error: function "CuInt" requires 1 parameter, 2 provided
    f = CSng(s, 1) ' expect-error: function "CSng" requires 1 parameter, 2 provided
    b = CByte(7, 2) ' expect-error: function "CByte" requires 1 parameter, 2 provided
    b = CByte(s)

    ' Buffers below the size the routine needs, and constant times out of range.
    Call OpenQueue(small, 4) ' expect-warning(3): "OpenQueue", the size of a queue must be at least 10 bytes
    Call OpenQueue(q, 20)
    Call Delay(100.0)
    Call Delay(200.0) ' expect-warning(3): "Delay", parameter 1 is out of range
    Call Sleep(0.5)
End Sub

Sub ByRefArrays(ByRef a() As Byte)
    Dim i As Integer
    i = SizeOf(a) ' expect-error: "SizeOf", array "a" passed by reference has an unknown size
    i = UBound(a) ' expect-error: "UBound", parameter 1 cannot refer to a parameter
    i = LBound(a)
    Call OpenQueue(a) ' expect-error: "OpenQueue", the second parameter must be specified unless the first parameter has explicit dimensions
    Call OpenQueue(a, 20)
End Sub
