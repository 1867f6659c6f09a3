' Constants the variable cannot hold: a folded Single that is not a number or overflows is
' stored as 0.0 on both back ends and reported once, at its line; a whole number too
' large for a Byte keeps its low bits and is reported with the data-range warning.
Dim gs As Single

Sub Show()
    Debug.Print CStr(gs)
End Sub

Public Sub Main()
    Dim s As Single, b As Byte, i As Integer
    s = 0.0 / 0.0 ' expect-warning(3): expression produces invalid floating point value (NaN)
    Debug.Print CStr(s); " "; CStr(s + 1.0) ' expect-console: 0.0 1.0
    gs = 3.0E38 * 10.0 ' expect-warning(3): expression produces invalid floating point value (infinity)
    Call Show() ' expect-console: 0.0
    Debug.Print CStr(3.0E38 * 10.0) ' expect-warning(3): expression produces invalid floating point value (infinity) ' expect-console: 0.0
    b = 300 ' expect-warning(3): an assigned data value exceeds allowable range
    i = &HFFFF
    Debug.Print CStr(b); " "; CStr(i) ' expect-console: 44 -1
    b = 100 * 3 ' expect-warning(3): an assigned data value exceeds allowable range
    Debug.Print CStr(b) ' expect-console: 44
End Sub
