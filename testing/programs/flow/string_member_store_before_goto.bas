' vandrel: --objects
' A procedure with a GoTo keeps every store: the String member stored in a loop that the
' GoTo leaves is printed after a method call that reads the For's control, as found by
' the whole-program generator.
Option Explicit

Structure S11
    Public m12 As String
    Public m13 As String
    Public ma14(1 To 2) As Byte
End Structure

Class C17
    Public m18 As Integer
    Public m19 As Integer
    Public ma20(1 To 3) As Byte
    Public Sub SetAt(ByVal k As Byte, ByVal x As Byte)
    End Sub
    Public Sub Bump()
    End Sub
    Public Function GetAt(ByVal k As Byte) As Byte
        GetAt = 7
    End Function
End Class

Public sb8(1 To 16) As Bit
Public sw9 As Byte Alias sb8(1)
Public r15 As S11
Private oa22(1 To 2) As C17

Public Sub Main()
    Dim j39 As Byte
    Dim i43 As Integer
    For j39 = 4 To r15.ma14(2) Step 1
    Next
    Do Until False ' expect-warning(7): conditional expression is always true
        r15.m13 = CStr(sw9)
        GoTo L3
    Loop
L3:
    If (sw9 >= oa22(2).GetAt(j39)) Then
    End If
    Debug.Print ""; r15.m13 ' expect-console: 0
End Sub
