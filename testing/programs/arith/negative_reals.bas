' Conversions of negative Singles: CuInt and CuLng keep the low bits, folded on constants
' and computed on variables set at run time.
Option Explicit

Private Const kG As Single = -300.0
Private vG As Single

Private Sub SetUp()
    vG = -300.0
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(CuInt(kG)); " "; CStr(CuInt(vG)) ' expect-console: 65236 65236
    Debug.Print CStr(CuLng(kG)); " "; CStr(CuLng(vG)) ' expect-console: 4294966996 4294966996
End Sub
