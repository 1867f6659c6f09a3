' A variable assigned to itself keeps the value stored before, whoever reads it next: a
' call by reference (which reads it in memory), a call by value, a plain read; for every
' value type, at module level, in a loop and in an If arm.
Option Explicit

Private m As Byte

Private Sub IncB(ByRef p As Byte)
    p = p + 1
End Sub

Private Sub IncL(ByRef p As Long)
    p = p + 1
End Sub

Private Sub AddS(ByRef p As String)
    p = p & "!"
End Sub

Private Function Twice(ByVal p As Byte) As Byte
    Twice = p * 2
End Function

Public Sub Main()
    Dim a As Byte, b As Byte, i As Byte, l As Long, s As String
    a = 13
    a = a
    Call IncB(a)
    Debug.Print CStr(a) ' expect-console: 14
    a = 13
    a = a
    Debug.Print CStr(Twice(a)) ' expect-console: 26
    a = 13
    a = a
    b = a
    Debug.Print CStr(b) ' expect-console: 13
    s = "hi"
    s = s
    Call AddS(s)
    Debug.Print s ' expect-console: hi!
    l = 70000
    l = l
    Call IncL(l)
    Debug.Print CStr(l) ' expect-console: 70001
    m = 5
    m = m
    Call IncB(m)
    Debug.Print CStr(m) ' expect-console: 6
    For i = 1 To 2
        a = 20
        a = a
        Call IncB(a)
    Next
    Debug.Print CStr(a) ' expect-console: 21
    a = 30
    If m = 6 Then
        a = a
        Call IncB(a)
    End If
    Debug.Print CStr(a) ' expect-console: 31
    If m = 6 Then
        a = 40
        a = a
        Call IncB(a)
    End If
    Debug.Print CStr(a) ' expect-console: 41
    a = 50
    a = a
    a = a
    Call IncB(a)
    Debug.Print CStr(a) ' expect-console: 51
    a = 60
    a = (a)
    Call IncB(a)
    Debug.Print CStr(a) ' expect-console: 61
End Sub
