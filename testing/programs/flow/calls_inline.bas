' Inline procedures work in their own frame inside the caller's: parameters, locals,
' the result, and ByRef parameters that reach the caller's variables.
Option Explicit

Private total As Integer

Private Function AddI(ByVal a As Integer, ByVal b As Integer) As Integer Attribute(Inline)
    AddI = a * 2 + b
End Function

Private Sub IncI(ByRef x As Integer) Attribute(Inline)
    x = x + 1
End Sub

' A local of its own, and a call of another Inline procedure.
Private Function SumTo(ByVal n As Integer) As Integer Attribute(Inline)
    Dim k As Integer
    Dim s As Integer
    s = 0
    For k = 1 To n
        s = AddI(0, s + k)
    Next
    SumTo = s
End Function

Private Sub Twice(ByRef v As Long, ByVal by As Byte) Attribute(Inline)
    v = v * CLng(by)
    total = total + 1
End Sub

Public Sub Main()
    Dim w As Integer
    Dim x As Integer
    Dim big As Long
    w = AddI(5, 3)
    Debug.Print CStr(w) ' expect-console: 13
    x = 41
    Call IncI(x)
    Debug.Print CStr(x) ' expect-console: 42
    Debug.Print CStr(SumTo(4) + AddI(w, 1)) ' expect-console: 37
    big = 100000
    Call Twice(big, 3)
    Call Twice(big, 2)
    Debug.Print CStr(big); " "; CStr(total) ' expect-console: 600000 2
End Sub
