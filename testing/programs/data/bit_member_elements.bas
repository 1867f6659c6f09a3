' Bit and Nibble members of the elements of a structure array lie in their elements'
' bytes: set directly or through a reference, they leave the Byte members beside them
' alone, which are read back after each change.
Option Explicit

Public Structure Pair
    Public k As Byte
    Public pb As Bit
    Public pn As Nibble
End Structure

Sub SetBit(ByRef b As Bit)
    b = 1
End Sub

Sub SetNib(ByRef n As Nibble)
    n = 13
End Sub

Sub ShowKeys(ps() As Pair)
    Dim i As Integer
    For i = 1 To 12
        Debug.Print CStr(ps(i).k); " ";
    Next
    Debug.Print
End Sub

Public Sub Main()
    Dim ps(1 To 12) As Pair, i As Integer, sum As Integer
    sum = 0
    For i = 1 To 12
        ps(i).k = CByte(i)
    Next
    ps(8).pb = 1
    ps(6).pn = 7
    Call SetBit(ps(4).pb)
    Call SetNib(ps(11).pn)
    Call ShowKeys(ps) ' expect-console: 1 2 3 4 5 6 7 8 9 10 11 12 
    For i = 1 To 12
        sum = sum + CInt(ps(i).pb) * 100 + CInt(ps(i).pn)
    Next
    Debug.Print CStr(ps(4).pb); CStr(ps(8).pb); " "; CStr(ps(6).pn); " "; CStr(ps(11).pn); " "; CStr(sum) ' expect-console: 11 7 13 220
End Sub
