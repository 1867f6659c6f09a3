' vandrel: --objects
' Structures and objects with String members, assigned whole: the target's Strings are set
' up (a local or module-level structure that only a whole use reaches, a structure inside
' another) and take copies of the source's, member by member, so that changing one leaves
' the other; a class of Longs and Strings alone too. Object members that are Strings are
' reached from outside the class, through an element and a parameter.
Option Explicit

Structure Named
    Dim n As Integer
    Dim s As String
End Structure

Structure Outer
    Dim inner As Named
    Dim q As Byte
End Structure

Class Holder
    Public l As Long
    Public t As String
    Public ts(1 To 2) As String
    Public Sub SetT(ByVal v As String)
        t = v
    End Sub
    Public Function GetT() As String
        GetT = t
    End Function
End Class

Class Child Extends Holder
    Public u As String
End Class

Structure Boxed
    Dim o As Holder
    Dim k As Byte
End Structure

Private kept As Named
Private keptRow(1 To 2) As Named

Sub Fill(ByRef r As Named, ByVal v As String)
    r.s = v
    r.n = Len(v)
End Sub

Sub Show(ByRef r As Named)
    Debug.Print CStr(r.n); " "; r.s
End Sub

Sub Bang(ByRef h As Holder)
    h.t = h.t & "!"
    h.ts(1) = "one"
End Sub

Sub Structures()
    Dim a As Named, b As Named, c As Named
    Dim row(1 To 2) As Named
    Dim o1 As Outer, o2 As Outer
    Call Fill(a, "abc")
    b = a
    Call Fill(a, "de")
    Call Show(b)                               ' expect-console: 3 abc
    row(2) = b
    c = row(2)
    Call Fill(row(2), "z")
    Call Show(c)                               ' expect-console: 3 abc
    kept = c
    keptRow(1) = kept
    Call Fill(kept, "k")
    Call Show(keptRow(1))                      ' expect-console: 3 abc
    o1.inner = a
    o2 = o1
    Call Fill(o1.inner, "q")
    Call Show(o2.inner)                        ' expect-console: 2 de
End Sub

Sub Objects()
    Dim x As Holder, y As Holder
    Dim row(1 To 2) As Holder
    Dim d As Child, e As Child
    Dim h1 As Boxed, h2 As Boxed
    Call x.SetT("xx")
    y = x
    Call x.SetT("x2")
    Debug.Print y.GetT(); " "; x.GetT()        ' expect-console: xx x2
    x.t = "out"
    x.ts(2) = "two"
    y = x
    y.t = "yy"
    Call Bang(x)
    Debug.Print x.t; " "; y.t; " "; x.ts(1); x.ts(2); " "; y.ts(2) ' expect-console: out! yy onetwo two
    row(2).t = "r2"
    row(1) = row(2)
    row(2).t = row(2).t & "b"
    Debug.Print row(1).t; " "; row(2).t; " "; CStr(Len(row(1).t)) ' expect-console: r2 r2b 2
    d.u = "du" : d.t = "dt"
    e = d
    d.u = "x" : d.t = "y"
    Debug.Print e.u; " "; e.t; " "; d.u; d.t  ' expect-console: du dt xy
    h1.o.t = "h1"
    h2 = h1
    h1.o.t = "h1b"
    Debug.Print h2.o.t; " "; h1.o.t            ' expect-console: h1 h1b
End Sub

Sub Main()
    Call Structures()
    Call Objects()
End Sub
