' vandrel: --no-code --error-limit=1000
' The faults of dotted names: links that name nothing, indexes where a link takes none,
' and address properties of what has no such address (a routine's own is fine).
Option Explicit
Option Namespaces On

Structure Point
    Dim x As Integer
    Dim y As Integer
End Structure

Public Namespace Ns
    Public count As Integer
End Namespace

Dim p As Point
Dim points(1 To 2) As Point
Dim total As Integer
Dim table As ByteVectorData({ 1, 2 })

Public Sub Takes(ByRef v() As Byte)
End Sub

Public Sub Main()
    Dim a As Integer, entry As Long
    entry = Main.CodeAddress
    a = nosuch.x ' expect-error: reference to undefined identifier "nosuch"
    a = p.nosuch ' expect-error: reference to undefined identifier or structure member "p.nosuch"
    a = points(1).z ' expect-error: reference to undefined identifier or structure member "points.z"
    a = Ns(1).count ' expect-error: invalid indexing of qualifier "Ns"
    a = p.x(1) ' expect-error: illegal indexing of non-array "p.x"
    Call Takes(faults.table) ' expect-error: Program Memory item "faults.table" cannot be passed by reference
    a = Main.DataAddress ' expect-error: the DataAddress property can only be used with a data item
    a = total.CodeAddress ' expect-error: the CodeAddress property can only be used with a subroutine or function
    entry = Asc.CodeAddress ' expect-error: the CodeAddress property cannot be used with built-in routines
    a = total.DataAddress(1) ' expect-error: illegal indexing of non-array "total"
    With p
        a = .w ' expect-error: reference to undefined identifier or structure member "p.w"
    End With
End Sub
