' Constant indexes outside an array's bounds are reported the same whatever the back end:
' in reads, writes, steps, arguments passed by reference, the head and the members of
' structure chains, and indexes that only value tracking makes constant. The faulty
' statements are never run; the native build reaches such elements by their address, so
' that its C compiler has no subscript to warn about.
Option Explicit

Structure Inner
    Dim w(1 To 3) As Integer
End Structure

Structure Outer
    Dim n As Byte
    Dim i As Inner
End Structure

Public g(1 To 4) As Byte
Public rows(1 To 2) As Outer
Public names(0 To 1) As String
Public grid(1 To 2, 1 To 3) As Byte

Sub Take(ByRef v As Byte)
    v = 9
End Sub

Sub Outside(ByVal n As Integer)
    Dim a(0 To 3) As Integer
    Dim o As Outer
    Dim i As Integer
    If n < 100 Then
        Debug.Print CStr(n);
        Exit Sub
    End If
    a(4) = 1                           ' expect-warning(9): index of "a" is greater than the upper bound
    g(0) = g(0) + 1                    ' expect-warning(9): index of "g" is less than the lower bound
    g(5) = g(5) - 1                    ' expect-warning(9): index of "g" is greater than the upper bound
    Call Take(g(6))                    ' expect-warning(9): index of "g" is greater than the upper bound
    grid(2, 4) = 1                     ' expect-warning(9): second index of "grid" is greater than the upper bound
    names(2) = "x"                     ' expect-warning(9): index of "names" is greater than the upper bound
    o.i.w(4) = 3                       ' expect-warning(9): index of "o.i.w" is greater than the upper bound
    rows(3).n = 1                      ' expect-warning(9): index of "rows" is greater than the upper bound
    rows(1).i.w(0) = 2                 ' expect-warning(9): index of "rows.i.w" is less than the lower bound
    i = 5
    Debug.Print CStr(a(1)); CStr(g(i)); CStr(rows(0).n) ' expect-warning(9): index of "g" is greater than the upper bound ' expect-warning(9): index of "rows" is less than the lower bound
End Sub

Public Sub Main()
    Call Outside(1)
    Call Outside(2)
    Debug.Print
End Sub
' expect-console: 12
