' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Appends that grow a String at the heap's top until it ends exactly at the heap's end: the
' join that no longer fits leaves the variable empty, as the joined value would be, and
' the appends after it start again; a block that is not the heap's last moves to grow.
Option Explicit
Option HeapSize 64

Public Sub Main()
    Dim s As String, t As String, i As Byte, full As Byte, after As Byte
    s = ""
    full = 0
    after = 0
    For i = 1 To 40
        s = s & "ab"
        If i = 31 Then full = CByte(Len(s))
        If i = 32 Then after = CByte(Len(s))
    Next
    Debug.Print CStr(full); " "; CStr(after) ' expect-console: 62 0
    Debug.Print CStr(Len(s)); " "; Right(s, 3) ' expect-console: 16 bab
    t = "x"
    s = s & "cd"
    t = t & "yz"
    Debug.Print s; " "; t ' expect-console: ababababababababcd xyz
End Sub
