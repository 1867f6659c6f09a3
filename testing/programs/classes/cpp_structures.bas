' vandrel: --objects --target-device=ATmega328P --device-parameter=clockFreq,16000000 --code-type=cpp
' Structures declared in a class of the C++ kind: their types and the helpers that set up,
' release and copy their strings belong to the class, under the structures' own access.
Option Explicit
Option AllocStr On

Class Box Attribute(Cpp)
    Protected Structure Label
        Public text As String
        Public n As Integer
    End Structure
    Private Structure Pair
        Public a As Byte
        Public b As Integer
    End Structure
    Protected tag As Label
    Private marks(1) As Label
    Private spot As Pair
    Public Sub _Create()
        tag.text = "box"
        tag.n = 3
        spot.a = 4
        spot.b = 5
        Call Mark()
    End Sub
    Private Sub Mark()
        marks(0) = tag
        marks(1).text = "lid"
        marks(1).n = 7
    End Sub
    Public Sub Show()
        Dim copy As Label
        Dim twin As Pair
        Dim pile(2) As Label
        copy = tag
        twin = spot
        pile(2) = marks(1)
        Debug.Print copy.text; " "; copy.n; " "; twin.a; " "; twin.b
        Debug.Print marks(0).text; " "; pile(2).text; " "; pile(2).n
    End Sub
End Class

' A derived class copies its base's structure with the base's helpers.
Class Crate Extends Box
    Public Sub Relabel()
        Dim copy As Label
        copy = tag
        copy.text = "crate"
        tag = copy
    End Sub
End Class

Public Sub Main()
    Dim b As Box
    Dim c As Crate
    Call b.Show() ' expect-console: box 3 4 5
' expect-console@-1: box lid 7
    Call c.Relabel()
    Call c.Show() ' expect-console: crate 3 4 5
' expect-console@-1: box lid 7
End Sub
