' vandrel: --objects --no-code --error-limit=1000
' A class that holds itself, directly or through another, is reported at the member; a
' member named like its type (names compare without regard to case) still names the type.
Class Node
    Public nxt As Node ' expect-error: class member "nxt" creates a recursive definition
    Public v As Integer
End Class
Class A
    Public b As B
End Class
Class B
    Public a As A ' expect-error: class member "a" creates a recursive definition
End Class
Class Line
    Public point As Point
End Class
Class Point
    Public x As Integer
End Class
Public Sub Main()
    Dim n As Node
    Dim l As Line
    Call n.Missing() ' expect-error: reference to undefined identifier or structure member "n.Missing"
    n.v = n.Missing2() + l.point.x ' expect-error: reference to undefined identifier or structure member "n.Missing2"
End Sub
