' A state machine over a structure array: each step takes a cell by a pseudo-random
' number and moves it on by its state, chosen with Select Case.
Option Explicit

Structure Cell
    Dim state As Byte
    Dim hits As Integer
    Dim total As Long
End Structure

Private cells(0 To 15) As Cell

Public Sub Main()
    Dim r As Integer, k As Byte, n As Integer, done As Integer, hits As Integer, total As Long
    Register.GPIOR0 = 1
    r = 1
    done = 0
    For n = 1 To 1000
        r = (r * 75 + 74) And &H7FFF
        k = CByte(r And 15)
        Select Case cells(k).state
        Case 0
            cells(k).state = CByte(Shr(r, 13))
        Case 1, 2
            cells(k).state = cells(k).state + 1
            cells(k).hits = cells(k).hits + 1
        Case 3
            cells(k).total = cells(k).total + CLng(r)
            cells(k).state = 0
            done = done + 1
        End Select
    Next
    hits = 0
    total = 0
    For k = 0 To 15
        hits = hits + cells(k).hits
        total = total + cells(k).total
    Next
    Register.GPIOR0 = 2
    Debug.Print "state "; CStr(done); " "; CStr(hits); " "; CStr(total)
End Sub
