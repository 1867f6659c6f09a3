' LoByte, HiByte and LoWord of a conversion take the bits of the converted value,
' folded on constants and computed on variables set at run time.
Option Explicit

Private Const kF As Single = -21916.0
Private Const kL As Long = 70000
Private Const kU As UnsignedInteger = 1000
Private Const kI As Integer = -300
Private vF As Single, vL As Long, vU As UnsignedInteger, vI As Integer

Private Sub SetUp()
    vF = -21916.0
    vL = 70000
    vU = 1000
    vI = -300
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(LoByte(CLng(kF))); " "; CStr(LoByte(CLng(vF))) ' expect-console: 100 100
    Debug.Print CStr(LoByte(CuInt(kL))); " "; CStr(LoByte(CuLng(kU))); " "; CStr(LoByte(CLng(kI))); " "; CStr(LoByte(kL)) ' expect-console: 112 232 212 112
    Debug.Print CStr(LoByte(CuInt(vL))); " "; CStr(LoByte(CuLng(vU))); " "; CStr(LoByte(CLng(vI))); " "; CStr(LoByte(vL)) ' expect-console: 112 232 212 112
    Debug.Print CStr(HiByte(CInt(kL))); " "; CStr(HiByte(CInt(vL))) ' expect-console: 17 17
    Debug.Print CStr(LoWord(CLng(kI))); " "; CStr(LoWord(CLng(vI))) ' expect-console: 65236 65236
    Debug.Print CStr(HiByte(CLng(kF))); " "; CStr(HiByte(CLng(vF))) ' expect-console: 255 255
End Sub
