' vandrel: --target-device=TQ24
' Exp10 of a variable computes at run time on both back ends: whole powers exactly.
Public Sub Main()
    Dim s As Single, k As Integer
    For k = 0 To 3
        s = CSng(k)
        Debug.Print CStr(Exp10(s)); " "; ' expect-console: 1.0 10.0 100.0 1000.0 0.1
    Next
    s = -1.0
    Debug.Print CStr(Exp10(s))
End Sub
