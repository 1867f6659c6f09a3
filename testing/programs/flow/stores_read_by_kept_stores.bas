' A store that a procedure keeps whoever reads it (a module or Static variable) keeps the
' stores its value reads, also when the reads of its own value simplify away (g - g,
' g * 0): x = G1(3) is made, not only its call.
Option Explicit
Public g As Long
Public h As Long
Public k As Integer
Public q As Integer

Private Function G1(ByVal b As Byte) As Integer
    G1 = CInt(b) - 2
End Function

Private Sub P()
    Dim x As Integer
    x = G1(3)
    g = CLng(x)
    h = g - g
End Sub

Private Sub Q1()
    Dim y As Integer
    y = G1(9)
    k = y
    q = k * 0
End Sub

Private Function R(ByVal show As Boolean) As Long
    Static s As Long
    Dim z As Integer
    If show Then
        R = s
        Exit Function
    End If
    z = G1(50)
    s = CLng(z)
    h = s - s
    R = 0
End Function

Public Sub Main()
    Call P()
    Call Q1()
    Debug.Print CStr(g); " "; CStr(h) ' expect-console: 1 0
    Debug.Print CStr(k); " "; CStr(q) ' expect-console: 7 0
    Dim t As Long
    t = R(False)
    Debug.Print CStr(R(True)) ' expect-console: 48
End Sub
