' Structures: members of every kind, nested structures, arrays of structures, whole
' structures assigned (plain bytes, and with a String member that gets its own copy),
' structures passed by reference and returned by functions.
Option Explicit

Structure Point
    Dim x As Integer
    Dim y As Integer
End Structure

Structure Tagged
    Dim at As Point
    Dim name As String
    Dim weight As Single
End Structure

Private path(1 To 3) As Point

Private Sub Shift(ByRef p As Point, ByVal dx As Integer)
    p.x = p.x + dx
End Sub

Private Function Made(ByVal x As Integer) As Point
    Made.x = x
    Made.y = x + 1
End Function

Private Function Named(ByVal text As String) As Tagged
    Named.name = text
    Named.weight = 0.5
End Function

Private Sub Fill()
    Dim k As Integer
    For k = 1 To 3
        path(k).x = k
        path(k).y = k * 10
    Next
End Sub

Public Sub Main()
    Dim a As Point, b As Point
    Dim t As Tagged, u As Tagged
    Call Fill()
    a = path(2)
    Call Shift(a, 5)
    b = a
    b.y = b.y + 1
    Debug.Print CStr(a.x); " "; CStr(a.y); " "; CStr(b.x); " "; CStr(b.y) ' expect-console: 7 20 7 21
    path(1) = b
    Debug.Print CStr(path(1).x + path(1).y + path(3).y) ' expect-console: 58
    t.at = a
    t.name = "first"
    t.weight = 1.5
    u = t
    u.name = u.name & "!"
    t.at.x = 0
    Debug.Print t.name; " "; u.name; " "; CStr(u.at.x); " "; CStr(u.weight) ' expect-console: first first! 7 1.5
    a = Made(40)
    u = Named("second")
    Debug.Print CStr(a.x + a.y); " "; u.name; " "; CStr(u.weight) ' expect-console: 81 second 0.5
    u = Named(u.name & "!")
    Debug.Print u.name ' expect-console: second!
End Sub
