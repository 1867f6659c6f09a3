' Elements of Byte arrays and of array members print as numbers; a Based local laid on a
' member's DataAddress reads what the member holds.
Option Explicit

Structure Pair
    Dim a As Integer
    Dim b As Byte
End Structure

Structure Rec
    Dim tags(1 To 3) As Byte
    Dim name As String * 4
    Dim label As BoundedString(6)
End Structure

Public Bytes(1 To 3) As Byte
Private Kept As Rec

Private Sub Bump(ByRef v As Byte)
    v = v + 1
End Sub

Public Sub Main()
    Dim s As Pair
    Dim b As Integer Based s.a.DataAddress
    Dim r As Rec
    Dim i As Integer
    Bytes(2) = 65
    i = 2
    Debug.Print Bytes(i) ' expect-console: 65
    s.a = 5
    Debug.Print CStr(b) ' expect-console: 5
    r.tags(1) = 3
    Call Bump(r.tags(1))
    For i = 2 To 3
        r.tags(i) = r.tags(i - 1) + 1
    Next
    Debug.Print r.tags(1); " "; r.tags(3) ' expect-console: 4 6
    Kept.name = "ab"
    Kept.label = "cdefgh"
    Kept.tags(2) = 9
    Debug.Print Kept.name; Kept.label; Kept.tags(2) ' expect-console: ab  cdefgh9
End Sub
