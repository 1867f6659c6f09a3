' Based arrays: without bounds an array is 1 To 32767; module-level and local, on a
' module-level or a local buffer, on a pointer in a variable, with bounds and an offset,
' on a buffer named nowhere else.
' Each write through the based array is read back through the buffer, and each write to
' the buffer through the based array.
Option Explicit

Public buf(1 To 8) As Byte
Public words(0 To 3) As Integer
Public gloc() As Byte Based buf.DataAddress
Public wloc() As Integer Based words.DataAddress
Public shifted(0 To 3) As Byte Based buf.DataAddress + 4
' Named only in the base of a based array: it still takes its place in memory.
Public spare(1 To 4) As Byte

Public Sub Main()
    Dim loc() As Byte Based buf.DataAddress
    Dim i As Byte
    loc(2) = 5
    loc(8) = 44
    Debug.Print "buf";
    For i = 1 To 8
        Debug.Print " "; CStr(buf(i));
    Next
    Debug.Print ' expect-console: buf 0 5 0 0 0 0 0 44
    buf(3) = 9
    Debug.Print CStr(loc(3)); " "; CStr(gloc(3)) ' expect-console: 9 9
    gloc(2) = 6
    wloc(3) = -1234
    shifted(1) = 66
    Debug.Print CStr(buf(2)); " "; CStr(words(2)); " "; CStr(wloc(3)); " "; CStr(buf(6)); " "; CStr(shifted(1)) ' expect-console: 6 -1234 -1234 66 66
    Dim sloc() As Byte Based spare.DataAddress
    sloc(1) = 12
    sloc(4) = 34
    Debug.Print "spare "; CStr(sloc(1)); " "; CStr(sloc(4)) ' expect-console: spare 12 34
    Call Local()
End Sub

Private Sub Local()
    Dim lb(1 To 4) As Byte
    Dim lloc() As Byte Based lb.DataAddress
    Dim p As UnsignedInteger
    Dim k As Integer
    lloc(2) = 17
    Debug.Print "local "; CStr(lb(2)); " "; CStr(lloc(2)) ' expect-console: local 17 17
    k = 4
    lloc(k) = 3
    lb(1) = 21
    Debug.Print "index "; CStr(lb(4)); " "; CStr(lloc(k)); " "; CStr(lloc(1)) ' expect-console: index 3 3 21
    p = buf.DataAddress
    Dim ploc() As Byte Based p
    ploc(1) = 88
    Debug.Print "pointer "; CStr(buf(1)); " "; CStr(ploc(1)) ' expect-console: pointer 88 88
End Sub
