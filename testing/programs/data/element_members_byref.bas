' vandrel: --objects
' Members of elements of structure arrays passed by reference: a structure member, an
' object member, a member array passed whole, and a scalar inside them; each change is
' read back through the array, and the neighbours stay as they were.
Option Explicit

Structure Inner
    Dim v As Integer
    Dim w(1 To 3) As Byte
End Structure

Structure Outer
    Dim n As Byte
    Dim i As Inner
End Structure

Class Cat
    Public lives As Byte
End Class

Structure Pen
    Dim id As Byte
    Dim c As Cat
End Structure

Public arr(1 To 3) As Outer
Public pens(1 To 3) As Pen

Private Sub Take(ByRef x As Inner)
    x.v = x.v + 1
    x.w(2) = 9
End Sub

Private Sub SayCat(ByRef c As Cat)
    c.lives = c.lives + 2
End Sub

Private Sub Fill(ByRef bytes() As Byte)
    bytes(3) = 4
End Sub

Private Sub Bump(ByRef b As Byte)
    b = b + 1
End Sub

Public Sub Main()
    Dim o As Outer
    Dim k As Integer
    o.i.v = 0
    arr(2).i.v = 10
    Call Take(o.i)
    Call Take(arr(2).i)
    Debug.Print CStr(arr(2).i.v); " "; CStr(arr(2).i.w(2)); " "; CStr(arr(1).i.v); " "; CStr(arr(3).i.v); " "; CStr(o.i.v) ' expect-console: 11 9 0 0 1
    k = 3
    Call Take(arr(k).i)
    Call Fill(arr(k).i.w)
    Call Bump(arr(k).n)
    Debug.Print CStr(arr(3).i.v); " "; CStr(arr(3).i.w(3)); " "; CStr(arr(3).n); " "; CStr(arr(2).n) ' expect-console: 1 4 1 0
    pens(2).c.lives = 5
    Call SayCat(pens(2).c)
    Call SayCat(pens(k).c)
    Debug.Print CStr(pens(2).c.lives); " "; CStr(pens(1).c.lives); " "; CStr(pens(3).c.lives) ' expect-console: 7 0 2
End Sub
