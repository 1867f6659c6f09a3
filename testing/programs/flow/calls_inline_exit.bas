' Exit Function, Exit Sub, Exit For and Exit Do inside an Inline procedure leave the
' inlined body or its loop, not the caller; each copy of the body jumps within itself.
Option Explicit

Private Function FirstOver(ByVal limit As Integer) As Integer Attribute(Inline)
    Dim k As Integer
    FirstOver = -1
    For k = 1 To 100
        If k * k > limit Then
            FirstOver = k
            Exit Function
        End If
    Next
End Function

Private Sub Count(ByRef n As Integer, ByVal stopAt As Integer) Attribute(Inline)
    Dim k As Integer
    For k = 1 To 10
        If k = stopAt Then Exit For
        n = n + 1
    Next
    Do
        n = n + 100
        If n > stopAt * 100 Then Exit Do
    Loop
    If stopAt = 3 Then Exit Sub
    n = n + 1000
End Sub

Public Sub Main()
    Dim n As Integer
    Dim i As Integer
    Debug.Print CStr(FirstOver(50)); " "; CStr(FirstOver(10000)) ' expect-console: 8 -1
    n = 0
    Call Count(n, 3)
    Debug.Print CStr(n) ' expect-console: 302
    n = 0
    Call Count(n, 5)
    Debug.Print CStr(n) ' expect-console: 1504
    For i = 1 To 2
        n = 0
        Call Count(n, i + 2)
        Debug.Print CStr(n); " "; CStr(FirstOver(i * 20))
    Next
' expect-console@-2: 302 5
' expect-console@-3: 1403 7
    Debug.Print "end" ' expect-console: end
End Sub
