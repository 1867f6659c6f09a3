' vandrel: --objects
' Structure and object locals of a method and of a recursive Function start cleared on
' both back ends, though the stack below them was just filled by another procedure; so
' do a structure and an object that are a procedure's only locals and take 4 bytes or
' fewer.
Option Explicit

Structure Spot
    Dim x As Integer
    Dim n As Nibble
    Dim f As Single
End Structure

Structure Pair
    Dim a As Byte
    Dim b As Byte
End Structure

Class Tiny
    Public k As Integer
End Class

Class Probe
    Public k As Integer
    Public Function Fresh() As Integer
        Dim p As Spot
        Dim c As Probe
        Dim row(1 To 2) As Spot
        Fresh = p.x + CInt(p.n) + c.k + row(2).x + CInt(p.f)
        p.x = 3 : c.k = 4 : row(2).x = 5
    End Function
End Class

' Leaves non-zero bytes in the stack that the next call's locals take.
Sub Dirty()
    Dim junk(1 To 40) As Long
    Dim i As Integer
    For i = 1 To 40
        junk(i) = -1
    Next
    Debug.Print CStr(junk(3))
End Sub

Function Nested(ByVal depth As Integer) As Integer
    Dim p As Spot
    Dim c As Probe
    Nested = p.x + CInt(p.n) + c.k
    p.x = 7 : p.n = 9 : c.k = 8
    If depth > 0 Then Nested = Nested + Nested(depth - 1)
End Function

Function SmallPair() As Integer
    Dim p As Pair
    SmallPair = CInt(p.a) + CInt(p.b)
    p.a = 1
End Function

Function SmallObject() As Integer
    Dim t As Tiny
    SmallObject = t.k
    t.k = 1
End Function

Sub Main()
    Dim o As Probe
    Call Dirty()                               ' expect-console: -1
    Debug.Print CStr(o.Fresh())                ' expect-console: 0
    Call Dirty()                               ' expect-console: -1
    Debug.Print CStr(Nested(2))                ' expect-console: 0
    Call Dirty()                               ' expect-console: -1
    Debug.Print CStr(SmallPair())              ' expect-console: 0
    Call Dirty()                               ' expect-console: -1
    Debug.Print CStr(SmallObject())            ' expect-console: 0
End Sub
