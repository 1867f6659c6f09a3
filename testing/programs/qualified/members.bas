' Dotted names: members of structures (nested, in arrays of structures, through With
' blocks), names qualified by their module or namespace, enumeration members written with
' their enumeration, and the address of a member.
Option Explicit
Option Namespaces On
#include "parts/geometry.bas"

Structure Point
    Dim x As Integer
    Dim y As Integer
End Structure

Structure Segment
    Dim a As Point
    Dim b As Point
    Dim label As BoundedString(8)
End Structure

Structure Path
    Dim points(1 To 3) As Point
    Dim count As Byte
    Dim marks(1 To 4) As Integer
End Structure

Structure Wide
    Dim bytes(1 To 4) As Byte
End Structure

Enum Color
    Red
    Green = 5
    Blue
End Enum

Public Namespace Shapes
    Public Const Sides As Integer = 4
    Public corners As Integer
    Public Namespace Inner
        Public depth As Byte
    End Namespace
End Namespace

Dim seg As Segment
Dim paths(1 To 2) As Path
Dim hue As Color
Dim own As Integer
Dim w As Wide
Dim secondY As Integer Based seg.b.y.DataAddress

' These stores are made in a procedure of their own, so that Main reads the values back.
Private Sub SetUp()
    hue = Color.Blue
    Shapes.corners = Shapes.Sides
    Shapes.Inner.depth = 2
End Sub

Public Sub Main()
    Dim i As Integer
    seg.a.x = 1
    seg.a.y = 2
    seg.b.x = 3
    seg.b.y = 4
    seg.label = "edge"
    If seg.a.x + seg.b.y = 5 And seg.a.y = 2 Then Debug.Print "nested members ok" ' expect-console: nested members ok
    Debug.Print seg.label ' expect-console: edge
    paths(2).points(3).y = 9
    i = 2
    paths(i).points(i + 1).x = 7
    paths(1).count = 1
    If paths(2).points(3).y = 9 And paths(2).points(i + 1).x = 7 And paths(i - 1).count = 1 Then
        Debug.Print "arrays of structures ok" ' expect-console: arrays of structures ok
    End If
    With seg.b
        .x = .x * 10
        If .x = 30 And .y = 4 Then Debug.Print "with ok" ' expect-console: with ok
    End With
    With paths(i)
        .count = .count + 2
        .points(1).x = 11
    End With
    If paths(2).count = 2 And paths(2).points(1).x = 11 Then Debug.Print "with arrays ok" ' expect-console: with arrays ok
    i = 3
    paths(1).marks(1) = 5
    paths(1).marks(i) = 6
    w.bytes(1) = 7
    w.bytes(i + 1) = 8
    If paths(1).marks(1) = 5 And paths(1).marks(3) = 6 And paths(1).marks(i) = 6 Then Debug.Print "array members ok" ' expect-console: array members ok
    If w.bytes(1) + w.bytes(4) = 15 And w.bytes(i) = 0 Then Debug.Print "byte array members ok" ' expect-console: byte array members ok
    If secondY = 4 Then Debug.Print "member address ok" ' expect-console: member address ok
    Call SetUp()
    If hue = Color.Blue And hue <> Color.Green Then Debug.Print "enumeration ok" ' expect-console: enumeration ok
    If Shapes.corners = 4 And Shapes.Inner.depth = 2 Then Debug.Print "namespaces ok" ' expect-console: namespaces ok
    members.own = geometry.Scale
    Call geometry.Store(own)
    If geometry.total = 6 And own = 3 Then Debug.Print "modules ok" ' expect-console: modules ok
End Sub
