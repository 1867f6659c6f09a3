' A constant index outside an array's bounds reaches the bytes at the element's offset
' from the array's first byte, the same on both back ends. Each array lies over bytes of
' known neighbours (it is an alias inside a larger array, or a member with members beside
' it), and each access is read back through them: reads, writes, steps, arguments passed
' by reference, both dimensions of a 2-D array, String arrays, the head and the inner
' arrays of structure chains, local, module-level and Persistent arrays, and indexes that
' only value tracking makes constant.
Option Explicit

Structure Inner
    Dim w(1 To 3) As Integer
    Dim after As Integer
End Structure

Structure Outer
    Dim n As Byte
    Dim i As Inner
End Structure

Structure Texts
    Dim t(0 To 1) As String
    Dim spare As String
End Structure

Public host(0 To 9) As Byte
Public g(1 To 4) As Byte Alias host(3)
Public grid(1 To 2, 1 To 3) As Byte Alias host(1)
Public store(1 To 3) As Outer
Public rows(1 To 2) As Outer Alias store(2)
Public names As Texts
Public kept(1 To 3) As Persistent Byte
Public keptNext As Persistent Byte

Sub Take(ByRef v As Byte)
    v = 9
End Sub

Sub Bytes(ByVal k As Byte)
    Dim i As Integer
    For i = 0 To 9
        host(i) = 0
    Next
    grid(0, 1) = 13                    ' expect-warning(9): first index of "grid" is less than the lower bound
    g(-1) = 21                         ' expect-warning(9): index of "g" is less than the lower bound
    g(0) = 5                           ' expect-warning(9): index of "g" is less than the lower bound
    grid(k, 4) = 40                    ' expect-warning(9): second index of "grid" is greater than the upper bound
    g(5) = g(5) + 7                    ' expect-warning(9): index of "g" is greater than the upper bound
    grid(2, 4) = 11                    ' expect-warning(9): second index of "grid" is greater than the upper bound
    Call Take(g(7))                    ' expect-warning(9): index of "g" is greater than the upper bound
    For i = 0 To 9
        Debug.Print CStr(host(i)); " ";
    Next
    i = 5
    Debug.Print CStr(g(i))             ' expect-warning(9): index of "g" is greater than the upper bound
End Sub

Sub Members()
    Dim o As Outer
    store(1).i.after = &H1234
    store(2).n = 1
    store(2).i.w(4) = 400              ' expect-warning(9): index of "store.i.w" is greater than the upper bound
    rows(0).n = 30                     ' expect-warning(9): index of "rows" is less than the lower bound
    o.i.after = 0
    o.i.w(4) = 3                       ' expect-warning(9): index of "o.i.w" is greater than the upper bound
    Debug.Print CStr(store(2).i.after); " "; CStr(store(1).n); " "; CStr(rows(1).i.w(0)); " "; CStr(o.i.after) ' expect-warning(9): index of "rows.i.w" is less than the lower bound
    names.spare = ""
    names.t(2) = "far"                 ' expect-warning(9): index of "names.t" is greater than the upper bound
    Debug.Print names.spare; " "; names.t(2) ' expect-warning(9): index of "names.t" is greater than the upper bound
End Sub

Sub Locals()
    Dim big(0 To 7) As Integer
    Dim a(0 To 3) As Integer Alias big(2)
    Dim bits(0 To 15) As Bit
    Dim lowBits(0 To 7) As Bit Alias bits(0)
    Dim i As Integer
    For i = 0 To 7
        big(i) = i
    Next
    a(4) = 44                          ' expect-warning(9): index of "a" is greater than the upper bound
    a(-2) = a(-2) + 100                ' expect-warning(9): index of "a" is less than the lower bound
    For i = 0 To 7
        Debug.Print CStr(big(i)); " ";
    Next
    For i = 0 To 15
        bits(i) = 0
    Next
    lowBits(9) = 1                     ' expect-warning(9): index of "lowBits" is greater than the upper bound
    Debug.Print CStr(bits(9)); CStr(bits(8)); " ";
    kept(4) = 77                       ' expect-warning(9): index of "kept" is greater than the upper bound
    Debug.Print CStr(keptNext); " "; CStr(kept(4)) ' expect-warning(9): index of "kept" is greater than the upper bound
End Sub

Public Sub Main()
    Call Bytes(1)
    Call Members()
    Call Locals()
End Sub
' expect-console: 13 21 5 0 0 0 0 47 11 9 47
' expect-console: 400 30 274 3
' expect-console: far far
' expect-console: 100 1 2 3 4 5 44 7 10 77 77
