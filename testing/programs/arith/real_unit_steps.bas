' A Single or Double one more or one less is a sum, not a step: a module variable, a
' local one in a loop, either side of the sum, and a fraction kept through each.
Option Explicit
Public g As Single
Public h As Single
Public d As Double

Public Sub Main()
    Dim s As Single
    Dim i As Integer
    g = (g + 1.0)
    h = (h - 1.0)
    Debug.Print CStr(g); " "; CStr(h) ' expect-console: 1.0 -1.0
    g = 0.5
    g = 1.0 + g
    h = h + (-1.0)
    d = 2.25
    d = d - 1.0
    d = d - (-1.0)
    d = d - 1.0
    Debug.Print CStr(g); " "; CStr(h); " "; CStr(d) ' expect-console: 1.5 -2.0 1.25
    s = 0.25
    For i = 1 To 3
        s = s + 1.0
        g = g - 1.0
    Next
    Debug.Print CStr(s); " "; CStr(g) ' expect-console: 3.25 -1.5
End Sub
