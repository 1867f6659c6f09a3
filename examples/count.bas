' count.bas - adds up the numbers 1 to 10 and says whether the sum is right.
Option Explicit

Private Sum As Integer

Public Sub Main()
    Dim i As Integer
    Sum = 0
    For i = 1 To 10
        Sum = Sum + i
    Next
    If Sum = 55 Then
        Debug.Print "sum is right"
    Else
        Debug.Print "sum is wrong"
    End If
End Sub
