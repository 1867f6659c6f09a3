' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Built for a chip, a bounded string keeps at most its capacity, however a longer text
' reaches it: the run-time library cuts it, and the variables beside it are left alone.
Option Explicit

Dim list(1 To 3) As BoundedString(2)
Dim s As BoundedString(4), t As BoundedString(3)
Dim after As Integer

Structure Rec
    Dim n As Integer
    Dim s As BoundedString(5)
End Structure

Public Sub Main()
    Dim f As BoundedString(5)
    Dim g As BoundedString(2)
    Dim r As Rec
    t = "xyz"
    g = "12"
    after = 5
    r.n = 7
    ' A static and a local string, an array element and a structure member.
    s = "abcdefgh"
    f = "123456789"
    list(1) = "abc"
    list(2) = "defg"
    r.s = "abcdefgh"
    Debug.Print s; " "; f; " "; list(1); list(2); list(3); " "; r.s ' expect-console: abcd 12345 abde abcde
    Debug.Print t; " "; g; " "; CStr(after); " "; CStr(r.n) ' expect-console: xyz 12 5 7
    ' A concatenation, and a text through a ByRef parameter.
    s = "ab"
    s = s & "cdef"
    Debug.Print s; " "; t ' expect-console: abcd xyz
    Call Fill(s, "0123456789")
    Debug.Print s; " "; t ' expect-console: 0123 xyz
End Sub

Sub Fill(ByRef target As String, ByVal text As String)
    target = text
End Sub
