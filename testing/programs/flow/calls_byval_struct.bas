' A structure passed ByVal is read-only in the callee.
Option Explicit

Structure Pt
    Dim x As Integer
    Dim y As Integer
End Structure

Private Sub S2(ByVal p As Pt)
    p.x = 9 ' expect-error: cannot assign to member "p.x" of structure passed ByVal
    p.y = p.y + 1 ' expect-error: cannot assign to member "p.y" of structure passed ByVal
End Sub

Private Sub S3(ByRef p As Pt)
    p.x = 9
End Sub

Public Sub Main()
    Dim q As Pt
    Call S2(q)
    Call S3(q)
End Sub
