' Integer and Long results wrap around in their type, and the wrapped value is what
' the next operation uses.
Option Explicit

Private vI As Integer, d As Long, c As Byte, m As Long, k As Integer, l As Long

Private Sub SetUp()
    vI = 200
    d = 119
    m = 2147483647
    k = 32760
    l = 2147483640
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(vI * vI); " "; CStr(Abs(vI * vI)); " "; CStr(5 > Abs(vI * vI)) ' expect-console: -25536 25536 False
    Debug.Print CStr((vI * vI) \ 7); " "; CStr(-(vI * vI)); " "; CStr((vI * 200) Mod 1000) ' expect-console: -3648 25536 -536
    ' A Long that passes its largest value in a loop still ends the loop.
    Do Until c >= 8
        d = d + 544720976
        If c = 4 Then Exit Do
        c = c + 1
    Loop
    Debug.Print CStr(d); " "; CStr(c) ' expect-console: -1571362297 4
    Debug.Print CStr(m + 1 < 0); " "; CStr((m + 1) \ 2); " "; CStr(-(m + 1)) ' expect-console: True -1073741824 -2147483648
    ' Counting up until the value wraps around to a negative one.
    Do While k > 0
        k = k + 1
    Loop
    Do While l > 0
        l = l + 1
    Loop
    Debug.Print CStr(k); " "; CStr(l) ' expect-console: -32768 -2147483648
End Sub
