' Aliases of whole bytes laid over Bit and Nibble aliases, which lie inside a wider
' variable: their offsets count bytes whatever the type of the variable below, read and
' written directly and passed by reference.
Option Explicit

Private u As Long
Private ba(0 To 31) As Bit Alias u
Private w As Byte Alias ba(8)
Private x As Integer Alias ba(16)
Private nb(0 To 7) As Nibble Alias u
Private y As Byte Alias nb(4)
Private z As Integer Alias nb(2)
Private g As Nibble Alias ba(8)
Private q As UnsignedInteger Alias g

Sub Bump(ByRef n As Nibble)
    n = n + 1
End Sub

Sub Twice(ByRef b As Byte)
    b = b * 2
End Sub

Sub Flip(ByRef b As Bit)
    b = Not b
End Sub

Sub Locals()
    Dim h(0 To 3) As Byte
    Dim b As Bit Alias h(1)
    Dim lw As UnsignedInteger Alias b
    Dim ly As Byte Alias b
    h(0) = 1
    h(1) = 2
    h(2) = 3
    h(3) = 4
    Debug.Print CStr(lw); " "; CStr(ly)
End Sub

Public Sub Main()
    u = &H12345678
    Debug.Print CStr(w); " "; CStr(x); " "; CStr(y); " "; CStr(z); " "; CStr(q) ' expect-console: 86 4660 52 13398 13398
    Call Bump(g)
    Call Twice(w)
    Call Flip(ba(24))
    Debug.Print CStr(u) ' expect-console: 322219640
    q = &HABCD
    Debug.Print CStr(u) ' expect-console: 330026360
    Call Locals() ' expect-console: 770 2
End Sub
