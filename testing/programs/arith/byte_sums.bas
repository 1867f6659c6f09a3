' Byte and UnsignedInteger sums, differences and negations are cut to their type before
' the next operation uses them. The values are set in another procedure, so that the
' program computes them.
Option Explicit

Private Const kU As UnsignedInteger = 65535
Private Const kB As Byte = 200
Private b1 As Byte, b2 As Byte, u1 As UnsignedInteger

Private Sub SetUp()
    b1 = 200
    b2 = 100
    u1 = 65535
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr((b1 + b1) < 150); " "; CStr((b1 + b1) Mod 7); " "; CStr((b1 + b1) \ 2) ' expect-console: True 4 72
    Debug.Print CStr((b2 - b1) > 150); " "; CStr((b2 - b1) Mod 7); " "; CStr((b2 - b1) \ 2) ' expect-console: True 2 78
    Debug.Print CStr(-b1 > 50); " "; CStr(-b1 \ 7); " "; CStr(-b1 Mod 7) ' expect-console: True 8 0
    Debug.Print CStr(kU \ (kU + 4)); " "; CStr((kB + kB) \ 2) ' expect-console: 21845 72
    Debug.Print CStr(u1 \ (u1 + 4)); " "; CStr((u1 + u1) \ 2); " "; CStr(-u1 \ 2) ' expect-console: 21845 32767 0
    Debug.Print CStr(b1 * 2 > 255); " "; CStr((b1 * 3) \ 4) ' expect-console: False 22
End Sub
