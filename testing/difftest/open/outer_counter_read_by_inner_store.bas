' Open (item 1, both back ends): a Do While's counter, stepped in its body and read by its
' condition and by an array store in an inner Do, loses its step to useless-assignment
' removal: the program never ends. With --optimize=no-useless-code, or without the store
' a(i) = g, it prints "1 4". (Reduced from seed 100007; every generated program so far
' that never ends on both back ends ends with --optimize=no-useless-code.)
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
