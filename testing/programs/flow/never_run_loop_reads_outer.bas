' A loop that never runs, inside a loop, whose body reads what the outer loop changes:
' the outer loop still sees each new value and ends.
Option Explicit
Private g As Integer

Public Sub Main()
    Dim v As Integer
    Dim i As Integer
    Dim j As Integer
    v = 17
    i = 0
    Do While (i < 4)
        i = (i + 1)
        For j = v To 2 ' expect-warning(7): For loop will never be executed
            g = i
        Next
    Loop
    Debug.Print CStr(i); " "; CStr(j) ' expect-warning(2): possible use of uninitialized variable "j" ' expect-console: 4 17

    Dim n As Long
    Dim k As Byte
    n = 100000
    For k = 1 To 3
        n = n + CLng(k)
        Do While False ' expect-warning(7): conditional expression is always false
            g = CInt(n And 7)
        Loop
    Next
    Debug.Print CStr(n) ' expect-console: 100006

    Dim s As String
    Dim m As Integer
    s = ""
    While Len(s) < 3
        s = s & "x"
        For m = 1 To 0 Step 1 ' expect-warning(7): For loop will never be executed
            g = Len(s)
        Next
    Wend
    Debug.Print s ' expect-console: xxx
End Sub
