' CByte of a negative Single is 255, folded on a constant and computed on a variable set
' at run time.
Option Explicit

Private Const kF As Single = -1.0
Private vF As Single

Private Sub SetUp()
    vF = -1.0
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(CByte(kF)); " "; CStr(CByte(vF)) ' expect-console: 255 255
End Sub
