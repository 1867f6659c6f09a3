' A Function of Bit or Nibble type whose result is stored where a later assignment
' overwrites it: the call stays (it has effects) and its one-byte result is dropped, so the
' stack is what it was and the Sub returns where it was called.
Option Explicit

Private calls As Byte
Private seed As Byte

Private Function NextBit(ByVal p As Bit) As Bit
    NextBit = p + 1
    calls = calls + 1
End Function

Private Function NextNibble(ByVal p As Nibble) As Nibble
    NextNibble = p + 1
    calls = calls + 10
End Function

Private Sub Overwritten()
    Dim b As Bit, n As Nibble
    b = 1
    b = NextBit(b)
    b = CBit(seed) Or CBit(seed + 1)
    n = CNibble(seed)
    n = NextNibble(n)
    n = CNibble(seed) + 15
    Debug.Print CStr(b); " "; CStr(n); " "; CStr(calls)
End Sub

Public Sub Main()
    seed = 3
    Call Overwritten()
    Call Overwritten()
    ' expect-console: 1 2 11
    ' expect-console: 1 2 22
    Debug.Print "end" ' expect-console: end
End Sub
