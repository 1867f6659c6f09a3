' StrFind from the start 0 and with an empty pattern, and CStrHex, give at run time what
' their folds give: 255 from 0, the start itself for an empty pattern, lower-case digits.
' StrReplace searches from 1 when it is given 0.
Option Explicit

Const FoldZero As Byte = StrFind("abcabc", "c", 0)
Const FoldEmpty As Byte = StrFind("abc", "", 9)
Const FoldHex As String = CStrHex(CByte(90))
Const FoldWord As String = CStrHex(-2)

Public Sub Main()
    Dim s As String, p As String, e As String, k As Byte, far As Byte
    Dim b As Byte, w As Integer, u As UnsignedInteger, l As Long, f As Single, t As Boolean
    s = "abcabc" : p = "C" : e = "" : k = 0 : far = 9
    Debug.Print CStr(FoldZero); " "; CStr(StrFind(s, p, k, True)); " "; CStr(StrFind(s, "c", k)) ' expect-console: 255 255 255
    Debug.Print CStr(StrFind(s, p, k + 4, True)); " "; CStr(StrFind(s, "x", k + 1)) ' expect-console: 6 0
    Debug.Print CStr(FoldEmpty); " "; CStr(StrFind(s, e, far)); " "; CStr(StrFind(s, e, k)); " "; CStr(StrFind(s, e, 3)) ' expect-console: 9 9 0 3
    Debug.Print StrReplace(s, "b", "X", k); " "; StrReplace(s, "c", "-", k + 4) ' expect-console: aXcaXc abcab-
    b = 90 : w = -2 : u = 50000 : l = &HBEEF : f = -0.5 : t = True
    Debug.Print FoldHex; " "; CStrHex(b); " "; FoldWord; " "; CStrHex(w); " "; CStrHex(u) ' expect-console: 5a 5a fffffffe fffe c350
    Debug.Print CStrHex(l); " "; CStrHex(f); " "; CStrHex(t) ' expect-console: 0000beef bf000000 ff
    s = CStrHex(l) & CStrHex(CByte(171))
    Debug.Print s ' expect-console: 0000beefab
End Sub
