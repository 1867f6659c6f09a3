' A store kept although a loop assigns the variable to itself and an inner For reads it:
' "v = 2" is what the For reads.
Option Explicit
Public g As Integer
Public Sub Main()
    Dim v As Integer, w As Integer, i As Integer
    v = 2
    Do
        v = v
        For i = 0 To 3
            w = v
        Next
    Loop Until g = g
    Debug.Print CStr(v) ' expect-console: 2
End Sub
