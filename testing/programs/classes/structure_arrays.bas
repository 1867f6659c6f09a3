' vandrel: --objects
' Structures that hold objects build, release and assign them through the objects'
' class: a single structure, each element of a structure array, a structure nested in
' another, and an object array inside a structure.
Option Explicit

Class Counter
    Public n As Integer
    Public Sub _Create()
        n = 1
    End Sub
    Public Sub _Destroy()
        Debug.Print "gone "; n
    End Sub
    Public Sub _Assign(ByVal src As Counter)
        n = src.n + 100
    End Sub
End Class

Class Voice
    Public Function Say() As Integer
        Say = 1
    End Function
End Class

Class Loud Extends Voice
    Public Function Say() As Integer
        Say = 2
    End Function
End Class

Public Structure Holder
    Public tag As Byte
    Public c As Counter
    Public pair(1 To 2) As Counter
    Public v As Loud
    Public w As Integer
End Structure

Public Structure Outer
    Public h As Holder
    Public last As Integer
End Structure

Sub Show(ByRef h As Holder)
    Debug.Print h.tag; " "; h.c.n; " "; h.pair(1).n; " "; h.pair(2).n; " "; h.v.Say(); " "; h.w
End Sub

Sub Arrays()
    Dim many(1 To 2) As Holder
    many(2).tag = 3
    many(2).c.n = 5
    many(2).pair(2).n = 6
    many(2).w = 1234
    Call Show(many(1)) ' expect-console: 0 1 1 1 2 0
    many(1) = many(2)
    Call Show(many(1)) ' expect-console: 3 105 101 106 2 1234
' expect-console@+6: gone 105
' expect-console@+5: gone 101
' expect-console@+4: gone 106
' expect-console@+3: gone 5
' expect-console@+2: gone 1
' expect-console@+1: gone 6
End Sub

Sub Nested()
    Dim nested(1 To 2) As Outer
    nested(1).h.c.n = 9
    nested(1).last = 4
    nested(2) = nested(1)
    Debug.Print nested(2).h.c.n; " "; nested(2).last; " "; nested(2).h.v.Say() ' expect-console: 109 4 2
    nested(1).h.pair(1).n = 0
    nested(1).h.pair(2).n = 0
    nested(2).h.pair(1).n = 0
    nested(2).h.pair(2).n = 0
' expect-console@+6: gone 9
' expect-console@+5: gone 0
' expect-console@+4: gone 0
' expect-console@+3: gone 109
' expect-console@+2: gone 0
' expect-console@+1: gone 0
End Sub

Public Sub Main()
    Call Arrays()
    Call Nested()
End Sub
