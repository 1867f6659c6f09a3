' The To<Enum> conversion yields a value of the enumeration: assigned, compared, passed.
Option Explicit

Public Enum Color
    Black
    Red
    Green = 7
End Enum

Private Function Name(ByVal c As Color) As String
    Select Case c
    Case Black
        Name = "black"
    Case Red
        Name = "red"
    Case Green
        Name = "green"
    Case Else
        Name = "other"
    End Select
End Function

Public Sub Main()
    Dim c As Color
    Dim n As Integer
    c = ToColor(1)
    Debug.Print Name(c) ' expect-console: red
    n = 7
    c = ToColor(n)
    If c = Green Then Debug.Print "green" ' expect-console: green
    If ToColor(n) = Green Then Debug.Print "again" ' expect-console: again
    Debug.Print Name(ToColor(0)) ' expect-console: black
    Debug.Print Name(ToColor(n - 4)) ' expect-console: other
End Sub
