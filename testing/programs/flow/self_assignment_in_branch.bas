' A variable assigned to itself in a branch of a loop that reads it keeps the store made
' before the loop: the loop's condition, a Select in the loop and an inner For read the
' value set before the loop, whether or not the branch runs.
Option Explicit
Private g As Boolean
Private t As Boolean

Public Sub Main()
    Dim x As Integer
    Dim i As Integer
    x = 3
    i = 0
    Do While (i < x)
        i = (i + 1)
        Debug.Print "L "; CStr(i)
        If g Then
            x = x
        End If
    Loop
    ' expect-console: L 1
    ' expect-console: L 2
    ' expect-console: L 3

    Dim n As Long
    Dim k As Integer
    n = 70000
    For k = 1 To 2
        Select Case k
        Case 1
            n = n
        Case Else
            Debug.Print CStr(n)
        End Select
    Next
    ' expect-console: 70000

    Dim s As String
    Dim j As Byte
    s = "ab"
    t = True
    j = 0
    While j < 2
        j = j + 1
        If t Then
            s = s
        Else
            s = "no"
        End If
        For k = 1 To 1
            Debug.Print s; CStr(j)
        Next
    Wend
    ' expect-console: ab1
    ' expect-console: ab2
End Sub
