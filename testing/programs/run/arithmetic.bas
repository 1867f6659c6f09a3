' Arithmetic of each numeric type, checked by comparison.
Option Explicit

Public Sub Main()
    Dim b As Byte, k As Integer, l As Long, u As UnsignedInteger, s As Single
    b = 200
    b = b + 55
    If b = 255 Then Debug.Print "byte ok" ' expect-console: byte ok
    k = -300
    k = k * 3 \ 2
    If k = -450 Then Debug.Print "integer ok" ' expect-console: integer ok
    l = 100000
    l = l * 7 - 1
    If l = 699999 Then Debug.Print "long ok" ' expect-console: long ok
    u = 60000
    u = u \ 3 Mod 7
    If u = 1 Then Debug.Print "unsigned ok" ' expect-console: unsigned ok
    s = 1.5
    s = s * 4.0 - 0.5
    If s = 5.5 Then Debug.Print "single ok" ' expect-console: single ok
    k = 7
    If (k And 3) = 3 And (k Or 8) = 15 Then Debug.Print "logic ok" ' expect-console: logic ok
End Sub
