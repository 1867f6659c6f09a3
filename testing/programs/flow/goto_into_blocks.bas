' A GoTo from outside into the bodies of If, Do and For, past the places where their
' Strings are set: the jump sets them up empty on both back ends (natively the C jump
' enters the scope of no local, whose definition lies with the procedure's).
Option Explicit

Public Sub Main()
    Dim i As Integer
    Dim n As Integer
    n = 0
    GoTo inIf
    If n > 5 Then
        Dim s As String
        s = "never"
inIf:
        s = s & "if"
        Debug.Print s
    End If
    ' expect-console: if
    GoTo inDo
    Do While n < 3
        Dim t As String
        t = "x"
inDo:
        n = n + 1
        t = t & CStr(n)
        Debug.Print t
    Loop
    ' expect-console: 1
    ' expect-console: x2
    ' expect-console: x3
    GoTo inFor ' expect-warning(4): jump into a For loop is ill-advised
    For i = 1 To 3
        Dim u As String
        u = "y"
inFor:
        u = u & CStr(i)
        Debug.Print u
    Next
    ' expect-console: 1
    ' expect-console: y2
    ' expect-console: y3
End Sub
