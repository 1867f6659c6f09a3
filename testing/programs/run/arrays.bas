' Arrays of one and two dimensions, filled and read back in loops; Select Case on them.
Option Explicit

Private grid(1 To 3, 1 To 2) As Integer
Private squares(0 To 9) As Long
Private words(1 To 3) As String

Private Sub Describe(ByVal n As Long)
    Select Case n
    Case 0
        Debug.Print "zero"
    Case 1 To 9
        Debug.Print "small"
    Case 16, 25, 36
        Debug.Print "listed"
    Case Is > 50
        Debug.Print "large"
    Case 10 To 50
        Debug.Print "between"
    End Select
End Sub

Public Sub Main()
    Dim i As Integer, j As Integer, n As Long, sum As Long
    For i = 1 To 3
        For j = 1 To 2
            grid(i, j) = i * 10 + j
        Next
    Next
    Debug.Print grid(3, 2); " "; grid(1, 1); " "; grid(2, 1) ' expect-console: 32 11 21
    For n = 0 To 9
        squares(n) = n * n
    Next
    sum = 0
    i = 9
    Do While i >= 0
        sum = sum + squares(i)
        i = i - 1
    Loop
    Debug.Print sum ' expect-console: 285
    For i = 0 To 9 Step 3
        Call Describe(squares(i))
    Next
    ' expect-console: zero
    ' expect-console: small
    ' expect-console: listed
    ' expect-console: large
    Call Describe(40) ' expect-console: between
    Call Describe(-1)
    words(1) = "one"
    words(3) = "three"
    For i = 3 To 1 Step -1
        Select Case words(i)
        Case "one", "two"
            Debug.Print "short "; words(i)
        Case ""
            Debug.Print "empty"
        Case Is > "s"
            Debug.Print "long "; words(i)
        End Select
    Next
    ' expect-console: long three
    ' expect-console: empty
    ' expect-console: short one
End Sub
