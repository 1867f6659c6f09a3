' Library routines of numbers on values known at run time: Select Case with Is and
' ranges, integer division and remainders, conversions, Max and Min, shifts, hexadecimal
' text, square roots, Fix and Abs.
Option Explicit

Private vals(0 To 4) As Integer
Private s1 As Single, k As Integer, l As Long, u As UnsignedInteger, ul As UnsignedLong, bb As Byte

Private Sub SetUp()
    Dim i As Integer
    s1 = 2.5
    k = -7
    l = 123456789
    u = 50000
    ul = 3000000000
    bb = 200
    For i = 0 To 4
        vals(i) = i * i - 3
    Next
End Sub

Private Function Grade(ByVal n As Integer) As String
    Select Case n
    Case Is < 0
        Grade = "neg"
    Case 0 To 3
        Grade = "low"
    Case 4, 9
        Grade = "square"
    Case Else
        Grade = "high"
    End Select
End Function

Public Sub Main()
    Dim i As Integer
    Call SetUp()
    For i = 0 To 4
        Debug.Print Grade(vals(i)); " ";
    Next
    Debug.Print ' expect-console: neg neg low high high 
    Debug.Print CStr(k \ 2); " "; CStr(k Mod 3); " "; CStr(Abs(k)); " "; CStr(CInt(s1)); " "; CStr(Fix(-s1)) ' expect-console: -3 -1 7 2 -2.0
    Debug.Print CStr(l * 3); " "; CStr(l \ 1000); " "; CStr(u \ 7); " "; CStr(u Mod 7); " "; CStr(ul \ 7) ' expect-console: 370370367 123456 7142 6 428571428
    Debug.Print CStr(CByte(bb + 100)); " "; CStrHex(u); " "; CStr(Max(k, 3)); " "; CStr(Min(l, 5)) ' expect-console: 44 c350 3 5
    Debug.Print CStr(Shl(bb, 1)); " "; CStr(Shr(u, 3)); " "; CStr(s1 * s1 / 3.0); " "; CStr(Sqr(16.0)) ' expect-console: 144 6250 2.083333 4.0
    Debug.Print CStr(CSng(k) / 4.0); " "; CStr(CLng(s1 * 1000.0)); " "; CStr(-l); " "; CStr(CUInt(k)) ' expect-console: -1.75 2500 -123456789 65529
End Sub
