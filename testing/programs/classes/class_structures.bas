' vandrel: --objects
' A structure declared in a class: its helpers set up, release and copy its strings.
Option Explicit
Option AllocStr On

Class Box
    Public Structure Label
        Public text As String
        Public note As String
        Public n As Integer
    End Structure
    Public tag As Label
    Public Sub _Create()
        tag.text = "box"
        tag.note = "new"
        tag.n = 3
    End Sub
    Public Sub Show()
        Dim copy As Label
        copy = tag
        Debug.Print copy.text; " "; copy.note; " "; copy.n
    End Sub
End Class

Public Sub Main()
    Dim b As Box
    Call b.Show() ' expect-console: box new 3
End Sub
