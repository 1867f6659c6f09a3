' Bit and Nibble aliases over sub-byte hosts: over a packed variable that does not start
' its byte, over another alias (chains of them), and as arrays over an element, written
' with constant and varying indexes, stepped and passed by reference. Every write is read
' back through a second path: the host's own variables, or a word laid over the host array.
Option Explicit

Public x1 As Bit
Public fb As Bit
Public ab As Bit Alias fb
Public cb As Bit Alias ab
Public sm(0 To 2) As Bit
Public sa As Bit Alias sm(1)

Public flags(0 To 15) As Bit
Public w As Integer Alias flags(0)
Public f3 As Bit Alias flags(3)
Public t3 As Bit Alias f3
Public f4 As Bit Alias flags(4)
Public n4 As Nibble Alias f4
Public f8 As Bit Alias flags(8)
Public g8 As Bit Alias f8
Public b8 As Byte Alias f8
Public ba(0 To 7) As Bit Alias flags(4)
Public ya(0 To 0) As Byte Alias flags(8)

Public nibs(0 To 7) As Nibble
Public nw As Long Alias nibs(0)
Public na(0 To 3) As Nibble Alias nibs(3)
Public nb As Nibble Alias na(1)

Sub Flip(ByRef b As Bit)
    b = 1 - b
End Sub

Sub Bump(ByRef b As Byte)
    b = b + 1
End Sub

' x1, fb and sm share a packed byte: each alias reaches its own host's bit.
Sub Packed()
    cb = 1
    sa = 1
    Debug.Print CStr(x1); CStr(fb); " "; CStr(sm(0)); CStr(sm(1)); CStr(sm(2)) ' expect-console: 01 010
    fb = 0
    Debug.Print CStr(ab); CStr(cb);
    x1 = 1
    Debug.Print CStr(ab); CStr(x1) ' expect-console: 0001
End Sub

Sub Chains()
    Dim i As Integer
    w = 0
    t3 = 1
    n4 = 9
    Debug.Print CStr(w) ' expect-console: 152
    n4 = n4 + 1
    b8 = 3
    Debug.Print CStr(w); " "; CStr(flags(3)); CStr(flags(4)); CStr(flags(5)); CStr(flags(6)); CStr(flags(7)) ' expect-console: 936 10101
    ba(7) = 1
    i = 6
    ba(i) = 1
    Debug.Print CStr(w); " "; CStr(ba(7)); CStr(ba(i)); CStr(ba(0)); CStr(ba(1)) ' expect-console: 4008 1101
    Call Flip(ba(4))
    Call Bump(ya(0))
    Call Bump(b8)
    Debug.Print CStr(w); " "; CStr(f8) ' expect-console: 4264 0
    Call Flip(g8)
    t3 = t3 - 1
    Debug.Print CStr(w); " "; CStr(g8); CStr(t3) ' expect-console: 4512 10
End Sub

Sub Nibbles()
    Dim i As Integer
    nw = 0
    na(1) = 5
    i = 2
    na(i) = 7
    nb = nb + 1
    Debug.Print CStr(nw); " "; CStr(nibs(4)); CStr(na(1)); CStr(nibs(5)) ' expect-console: 7733248 667
    na(0) = 12
    Debug.Print CStr(nw); " "; CStr(nibs(3)) ' expect-console: 7782400 12
End Sub

Sub Locals()
    Dim bits(0 To 15) As Bit
    Dim lw As Integer Alias bits(0)
    Dim l5 As Bit Alias bits(5)
    Dim lt As Bit Alias l5
    Dim lu As Bit Alias lt
    Dim la(0 To 3) As Bit Alias bits(6)
    Dim ln As Nibble Alias bits(12)
    Dim lb As Byte Alias bits(8)
    Dim i As Integer
    lw = 0
    lu = 1
    la(1) = 1
    i = 3
    la(i) = 1
    ln = 5
    Debug.Print CStr(lw); " "; CStr(bits(5)); CStr(bits(7)); CStr(bits(9)); CStr(la(3)) ' expect-console: 21152 1111
    Call Bump(lb)
    lt = lt - 1
    Debug.Print CStr(lw); " "; CStr(lu) ' expect-console: 21376 0
End Sub

Public Sub Main()
    Call Packed()
    Call Chains()
    Call Nibbles()
    Call Locals()
End Sub
