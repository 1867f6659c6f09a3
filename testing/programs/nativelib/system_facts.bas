' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' The system routines of native builds: blocks compared, bits copied, Singles classified,
' String types and addresses, the chip's identity, the ports Option Port sets up, idle
' sleeps the clock's tick ends, a wait for the square wave on port B bit 0, FirstTime only once,
' and the task routines of a program whose main task runs alone.
Option Explicit
Option PortD "00P1TTTT"

Private a(1 To 4) As Byte, b(1 To 4) As Byte
Private src As UnsignedInteger, dst As UnsignedLong
Private id(1 To 10) As Byte, sn(1 To 6) As Byte
Private s As String, fx As String * 3
Private one As Single, zero As Single, tiny As Single

' The values are set here, so that Main computes what it prints.
Private Sub SetUp()
    Dim i As Integer
    For i = 1 To 4
        a(i) = CByte(i)
        b(i) = CByte(i)
    Next
    b(3) = 9
    b(4) = 0
    src = &HABCD
    dst = &HFFFFFFFF
    one = 1.5
    zero = 0.0
    ' A denormal literal becomes 0.0: the value below a Single's smallest normal one is
    ' computed.
    tiny = -2.0E-38
    For i = 1 To 4
        tiny = tiny / 2.0
    Next
    s = "abc"
    fx = "xyz"
End Sub

Public Sub Main()
    Dim n As Single
    Call SetUp()
    Debug.Print CStr(MemCmp(MemAddress(a), MemAddress(b), 2)); " "; CStr(MemCmp(MemAddress(a), MemAddress(b), 4)); " "; CStr(MemCmp(MemAddress(b), MemAddress(a), 4)) ' expect-console: 0 -6 6

    ' Eight bits from bit 4 of &HABCD (its &HBC) to bit 12 of a Long of ones.
    Call BitCopy(MemAddress(dst), 12, MemAddress(src), 4, 8)
    Debug.Print CStrHex(dst) ' expect-console: fffbcfff

    n = -one / zero
    Debug.Print CStr(SngClass(one)); " "; CStr(SngClass(zero)); " "; CStr(SngClass(n)); " "; CStr(SngClass(zero / zero) And 127); " "; CStr(SngClass(tiny)) ' expect-console: 1 2 131 5 132

    Debug.Print CStr(StrType(s)); " "; CStr(StrType(s & "d")); " "; CStr(StrType("lit")) ' expect-console: 224 225 226
    Debug.Print CStr(RAMpeek(StrAddress(s) + 1)); " "; CStr(RAMpeek(StrAddress(fx) + 2)); " "; CStr(StrAddress(s & "d")) ' expect-console: 98 122 0

    Call System.DeviceID(id)
    Debug.Print CStrHex(id(1)); " "; CStr(id(4)) ' expect-console: 1e 0
    Call SerialNumber(sn)
    Debug.Print CStr(sn(1)); "."; CStr(sn(2)); " "; CStrHex(sn(4)) ' expect-console: 4.3 1e

    Debug.Print CStrHex(Register.DDRD); " "; CStrHex(Register.PortD) ' expect-console: d0 30

    Call CPUsleep()
    Call CPUsleep(0)
    Call WaitForInterrupt(&H01, waitPinChangeB)
    Debug.Print "woken" ' expect-console: woken

    Debug.Print CStr(FirstTime()); " "; CStr(FirstTime()); " "; CStr(Register.FirstTime) ' expect-console: True False False

    Call ResumeTask()
    Call RunTask()
    Debug.Print CStr(System.TaskHeadRoom() > 100); " "; CStr(System.HeapHeadRoom() > 10) ' expect-console: True True
End Sub
