' Open (new, TQVM): a module Single stepped by one, "g = g + 1.0" or "g = g - 1.0", stops
' the TQVM build with "Internal error: variable_tqvm.cpp(521) ...: invalid type for
' increment" (or decrement); a local Single, or a step of 0.5, builds (native: right).
Option Explicit
Public g As Single
Public h As Single

Public Sub Main()
    g = (g + 1.0)
    h = (h - 1.0)
    Debug.Print CStr(g); " "; CStr(h) ' expect-console: 1.0 -1.0
End Sub
