' Stores that a later path reads stay, however the loops around them run: read only in an
' inner loop, in a later iteration, after a loop that never runs or one left by Exit.
Option Explicit
Private g As Integer
Private calls As Integer

Private Function Ten() As Integer
    Ten = 10
End Function

Private Function Zero() As Integer
    Zero = 0
End Function

Private Sub Bump()
    g = g + 1
    calls = calls + 1
End Sub

Private Sub AddTo(ByRef total As Integer, ByVal v As Integer)
    total = total + v
End Sub

' Assigned in an outer Do, read only in an inner For.
Private Sub OuterDoInnerFor()
    Dim n As Integer, k As Integer, i As Integer
    n = 0
    Do
        n = n + 1
        k = 0
        For i = 1 To 3
            k = k + n
        Next
        Debug.Print CStr(n); " "; CStr(k) ' expect-console: 1 3' expect-console: 2 6' expect-console: 3 9
    Loop While n < 3
End Sub

' Assigned in an outer For, read only in an inner Do's condition.
Private Sub OuterForInnerDo()
    Dim lim As Integer, c As Integer, i As Integer, s As String
    s = ""
    For i = 1 To 3
        lim = i * 2
        c = 0
        Do
            c = c + 1
        Loop Until c >= lim
        s = s & CStr(c)
    Next
    Debug.Print s ' expect-console: 246
End Sub

' A store before a For that never runs, read in its body and after it.
Private Sub NeverRuns()
    Dim n As Integer, i As Integer, hi As Integer
    n = Ten()
    For i = 1 To 0 ' expect-warning(7): For loop will never be executed
        Debug.Print CStr(n)
    Next
    Debug.Print "after "; CStr(n) ' expect-console: after 10
    hi = Zero()
    n = 4
    For i = 1 To hi
        n = n + 1
    Next
    Debug.Print CStr(n) ' expect-console: 4
End Sub

' Read only in a later iteration: the value carried over the back edge.
Private Sub LaterIteration()
    Dim prev As Integer, cur As Integer, i As Integer, s As String
    s = ""
    prev = 0
    For i = 1 To 4
        If i > 1 Then s = s & CStr(prev) & ","
        cur = i * i
        prev = cur
    Next
    Debug.Print s ' expect-console: 1,4,9,
End Sub

' While loops two deep, the outer one's store read in the inner one only.
Private Sub NestedWhile()
    Dim a As Integer, b As Integer, tens As Integer, t As Integer
    a = 0
    t = 0
    While a < 3
        tens = a * 10
        b = 0
        While b < 2
            t = t + tens + b
            b = b + 1
        Wend
        a = a + 1
    Wend
    Debug.Print CStr(t) ' expect-console: 63
End Sub

' Exit For and Exit Do leave with the values current at the Exit.
Private Sub ExitShapes()
    Dim found As Integer, i As Integer, j As Integer, last As Integer
    found = -1
    last = 0
    For i = 1 To 10
        last = i * 3
        If last > 10 Then
            found = i
            Exit For
        End If
    Next
    Debug.Print CStr(found); " "; CStr(last) ' expect-console: 4 12
    j = 0
    Do
        j = j + 1
        last = j
        Do While last > 0
            last = last + 100
            Exit Do
        Loop
        If j >= 2 Then Exit Do
    Loop
    Debug.Print CStr(j); " "; CStr(last) ' expect-console: 2 102
End Sub

' A GoTo out of a loop: the store into the module variable is read after the label.
Private Sub GotoOut()
    Dim i As Integer
    g = 13
    For i = 1 To 2
        g = g + 1
        Do
        Loop Until g > 0
        GoTo done
    Next
done:
    Debug.Print CStr(g) ' expect-console: 14
End Sub

' Values read by a call (ByRef and ByVal), a module variable changed by a call in a loop
' condition, an index stored outside the loop that stores into an element.
Private Sub CallShapes()
    Dim t As Integer, i As Integer, j As Integer, v As Integer, arr(1 To 3) As Integer
    t = 5
    For i = 1 To 3
        v = i * 2
        Call AddTo(t, v)
    Next
    Debug.Print CStr(t) ' expect-console: 17
    g = 0
    calls = 0
    Do While g < 3
        Call Bump()
    Loop
    Debug.Print CStr(g); " "; CStr(calls) ' expect-console: 3 3
    For i = 3 To 1 Step -1
        v = 4 - i
        For j = 1 To i
            arr(v) = arr(v) + 10
        Next
    Next
    Debug.Print CStr(arr(1)); " "; CStr(arr(2)); " "; CStr(arr(3)) ' expect-console: 30 20 10
End Sub

Public Sub Main()
    Call OuterDoInnerFor()
    Call OuterForInnerDo()
    Call NeverRuns()
    Call LaterIteration()
    Call NestedWhile()
    Call ExitShapes()
    Call GotoOut()
    Call CallShapes()
End Sub
