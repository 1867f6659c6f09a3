' Arrays and Persistent variables keep what is stored in them.
Option Explicit

Private table(1 To 5) As Long
Public saved As Persistent Integer

' The store is made in a procedure of its own, so that Main reads the value back.
Private Sub Save()
    saved = 1234
End Sub

Public Sub Main()
    Dim i As Long, sum As Long
    For i = 1 To 5
        table(i) = i * i
    Next
    sum = 0
    For i = 1 To 5
        sum = sum + table(i)
    Next
    If sum = 55 Then Debug.Print "array ok" ' expect-console: array ok
    Call Save()
    If saved = 1234 Then Debug.Print "persistent ok" ' expect-console: persistent ok
End Sub
