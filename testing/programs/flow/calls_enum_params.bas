' An Enum parameter before another parameter: each parameter is read at its own place.
Option Explicit

Public Enum Light
    Red
    Green = 5
    Yellow
    Blink = 10
End Enum

Private Function NL(ByVal cur As Light, ByVal fault As Boolean) As Light
    If fault Then NL = Blink : Exit Function
    Select Case cur
    Case Red
        NL = Green
    Case Green
        NL = Yellow
    Case Else
        NL = Red
    End Select
End Function

' A Byte after the Enum, and the Enum last.
Private Function Pick(ByVal a As Light, ByVal b As Byte, ByVal c As Light) As Integer
    Pick = CInt(a) * 100 + CInt(b) * 10 + CInt(c)
End Function

Public Sub Main()
    Dim cur As Light
    Dim i As Integer
    cur = Red
    For i = 1 To 6
        cur = NL(cur, i = 3)
        Debug.Print CStr(cur)
    Next
    ' expect-console: 5
    ' expect-console: 6
    ' expect-console: 10
    ' expect-console: 0
    ' expect-console: 5
    ' expect-console: 6
    Debug.Print CStr(Pick(Yellow, 7, Green)) ' expect-console: 675
End Sub
