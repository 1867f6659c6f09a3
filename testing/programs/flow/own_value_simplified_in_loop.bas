' An assignment whose value simplifies to a constant when it reads its own variable in a
' loop ("s = s + (-s)"): the loop's phi loses its only read while the value is simplified,
' and the assignment, which feeds that phi, waits for its simplified value before it
' counts its reads again. Found by the whole-program generator (seed 7700453).
Option Explicit
Public s As Integer
Public l As Long

Private Function Step1() As Integer
    Static st As Integer
    Dim i As Integer
    st = 5
    For i = 1 To 3
        st = st + (st \ (-1))
    Next
    Step1 = st
End Function

Public Sub Main()
    Dim i As Integer
    Dim n As Integer
    s = 9
    For i = 4 To 7
        s = s + (-s)
    Next
    Debug.Print CStr(s) ' expect-console: 0
    l = 70000
    n = 0
    Do While n < 2
        l = (-l) + l
        n = n + 1
    Loop
    Debug.Print CStr(l); " "; CStr(n) ' expect-console: 0 2
    Debug.Print CStr(Step1()) ' expect-console: 0
End Sub
