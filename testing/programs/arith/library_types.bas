' Library routines compute in their result types, and an untyped argument takes the
' type of the other operand.
Option Explicit

Private Const kI As Integer = -4473
Private Const kB As Byte = 13
Private Const kU As UnsignedInteger = 2
Private vI As Integer, vS As String, vB As Byte, vU As UnsignedInteger, vN As Integer
Private vF As Single, vG As Single

Private Sub SetUp()
    vI = -10
    vS = "ab"
    vB = 13
    vU = 2
    vN = -4473
    vF = -1.0
    vG = 40000.7
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(vI \ Len(vS)); " "; CStr(vI + Len(vS) < 0) ' expect-console: -5 True
    vI = -100
    Debug.Print CStr(Shr(CuInt(vI), 2)); " "; CStr(CuInt(vI) \ 3) ' expect-console: 16359 21812
    Debug.Print CStr(Shl(9, kB) Mod kI); " "; CStr(Shl(9, vB) Mod vN); " "; CStr(Abs(8192) Mod kI); " "; CStr(Abs(8192) Mod vN) ' expect-console: 3719 3719 3719 3719
    vB = 25
    Debug.Print CStr(Shl(200, vB)) ' expect-console: -1879048192
    Debug.Print CStr(-Min(255, kU)); " "; CStr(-Min(255, vU)) ' expect-console: 65534 65534
    ' A negative Single is no Byte; FixI limits the integer part to an Integer's range.
    Debug.Print CStr(CByte(vF)); " "; CStr(FixI(vG)); " "; CStr(FixI(-vG)) ' expect-console: 255 32767 -32767
End Sub
