' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (item 18's sibling, native): an array index that ends in Xor or And has the
' array's lower bound taken off without parentheses ("vv_a[3 ^ 1 - 1]": C binds "-"
' before "^" and "&"), so the store goes to another element or outside the array; in
' the generated program it overwrote a String constant ("Trve"). TQVM is right.
Option Explicit
Public k As Byte, m As Byte
Public a(1 To 3) As Integer

Public Sub Main()
    k = 3
    m = 1
    a((k Xor m)) = 7
    a((k And m)) = a((k And m)) + 5
    Debug.Print CStr(a(1)); " "; CStr(a(2)); " "; CStr(a(3)) ' expect-console: 5 7 0
End Sub
