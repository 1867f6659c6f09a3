' Open (item 1, both back ends): useless-assignment removal drops "v = 2" when a loop
' assigns v to itself and an inner For reads it: prints -1 (TQVM) or 0 (native), not 2.
' With --optimize=no-useless-code, or without "v = v", or without the For, it prints 2.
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
