' A Do While's counter, stepped in its body and read by its condition and by an array
' store in an inner Do, keeps its step: the program ends and prints "1 4".
Option Explicit
Public g As Integer
Public a(1 To 3) As Integer

Public Sub Main()
    Dim i As Integer, j As Integer
    i = 0
    j = 0
    Do While (i < 1)
        i = (i + 1)
        Do
            j = (j + 1)
            a(i) = g
        Loop Until (j >= 4)
    Loop
    Debug.Print CStr(i); " "; CStr(j) ' expect-console: 1 4
End Sub
