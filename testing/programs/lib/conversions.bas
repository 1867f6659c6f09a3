' Conversions between the numeric types, Strings and enumerations, and the byte and
' bit functions, on values known only at run time: the starting values are set in another
' procedure, so that the program converts them rather than the compiler. The same program
' runs built for the ATmega328P.
Option Explicit

Public Enum Color
    Red
    Green
End Enum

Private f As Single, g As Single, n As Single, i As Integer, l As Long, b As Byte
Private w As UnsignedInteger, s As String, t As String

Private Sub SetUp()
    f = 2.5
    g = 3.5
    n = -1.5
    i = -300
    l = 70000
    b = 6
    w = &H1234
    s = " 42"
    t = "2.5"
End Sub

Public Sub Main()
    Dim c As Color
    Call SetUp()
    Debug.Print CStr(CByte(f)); " "; CStr(CByte(g)); " "; CStr(CByte(i)); " "; CStr(CByte(l)) ' expect-console: 2 4 255 255
    Debug.Print CStr(CInt(f)); " "; CStr(CInt(n)); " "; CStr(CLng(g)); " "; CStr(CLng(i)) ' expect-console: 2 -2 4 -300
    Debug.Print CStr(CuInt(i)); " "; CStr(CuLng(i)); " "; CStr(CSng(i)); " "; CStr(CSng(l)) ' expect-console: 65236 65236 -300.0 70000.0
    Debug.Print CStr(CBit(b)); " "; CStr(CNibble(w)); " "; CStr(CBool(b)); " "; CStr(CBool(b - 6)) ' expect-console: 0 4 True False
    Debug.Print CStr(CInt(s)); " "; CStr(CLng(s) * 1000); " "; CStr(CSng(t) * 2.0) ' expect-console: 42 42000 5.0
    c = CType(b - 5, Color)
    If c = Green Then Debug.Print "green" ' expect-console: green
    Debug.Print CStr(HiByte(w)); " "; CStr(LoByte(w)); " "; CStr(MakeWord(LoByte(w), HiByte(w))) ' expect-console: 18 52 4660
    Debug.Print CStr(HiWord(l)); " "; CStr(LoWord(l)); " "; CStr(MakeDWord(LoWord(l), HiWord(l))) ' expect-console: 1 4464 70000
    Debug.Print CStr(Shl(w, 4)); " "; CStr(Shr(w, 4)); " "; CStr(Shr(i, 2)) ' expect-console: 9024 291 -75
    Debug.Print CStr(GetBit(l, 4)); " "; CStr(GetBit(l, 3)); " "; CStr(GetNibble(l, 1)) ' expect-console: 1 0 7
    Call PutBit(l, 0, 1)
    Debug.Print CStr(l) ' expect-console: 70001
End Sub
