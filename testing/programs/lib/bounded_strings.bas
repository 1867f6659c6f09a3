' vandrel: --target-device=TQ24
' A bounded string keeps at most its capacity, however a text reaches it; the variable
' beside it is left alone.
Option Explicit
Dim s As BoundedString(4)
Dim t As BoundedString(3)

Sub Fill(ByRef target As String, ByVal text As String)
    target = text
End Sub

Public Sub Main()
    Dim f As BoundedString(5)
    Dim g As BoundedString(2)
    t = "xyz"
    s = "abcdefgh"
    Debug.Print s; "|"; t ' expect-console: abcd|xyz
    s = "ab"
    s = s & "cdef"
    Debug.Print s; "|"; t ' expect-console: abcd|xyz
    g = "12"
    f = "123456789"
    Debug.Print f; "|"; g ' expect-console: 12345|12
    Call Fill(s, "0123456789")
    Debug.Print s; "|"; t ' expect-console: 0123|xyz
End Sub
