' Arithmetic of each numeric type, checked by comparison. The starting values are set
' in another procedure, so that the program computes the results rather than the compiler.
Option Explicit

Private b As Byte, k As Integer, l As Long, u As UnsignedInteger, s As Single

Private Sub SetUp()
    b = 200
    k = -300
    l = 100000
    u = 60000
    s = 1.5
End Sub

Public Sub Main()
    Call SetUp()
    b = b + 55
    If b = 255 Then Debug.Print "byte ok" ' expect-console: byte ok
    k = k * 3 \ 2
    If k = -450 Then Debug.Print "integer ok" ' expect-console: integer ok
    If (k - 1) \ 2 = -225 Then Debug.Print "halving ok" ' expect-console: halving ok
    l = l * 7 - 1
    If l = 699999 Then Debug.Print "long ok" ' expect-console: long ok
    u = u \ 3 Mod 7
    If u = 1 Then Debug.Print "unsigned ok" ' expect-console: unsigned ok
    s = s * 4.0 - 0.5
    If s = 5.5 Then Debug.Print "single ok" ' expect-console: single ok
    k = k + 457
    If (k And 3) = 3 And (k Or 8) = 15 Then Debug.Print "logic ok" ' expect-console: logic ok
    ' A number beyond 16 bits prints whole; a literal above the largest Long is unsigned.
    Debug.Print 40000; " "; -32769; " "; &HFFFFFFFF ' expect-console: 40000 -32769 4294967295
End Sub
