' An array index that ends in Xor or And, less the array's lower bound: the index is
' computed whole before the bound comes off (C binds "-" before "^" and "&"), so the
' store goes to the element named and never outside the array.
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
