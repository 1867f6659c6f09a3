' A string literal that several procedures use lies once in the code; every use prints
' its text: in a Sub, as a Function's result, in an Inline procedure written into two
' callers, as an argument, in a comparison, joined to a variable and in a task. A Sub
' that is never called is left out with its copy, and a two-letter text stays where
' it is used.
Option Explicit

Private helperStack(1 To 120) As Byte
Private Volatile done As Byte

Private Sub First()
    Debug.Print "shared text"
    Debug.Print "ab"
End Sub

Private Function Second() As String
    Second = "shared text"
End Function

Private Sub Third() Attribute(Inline)
    Debug.Print "shared text"; "!"
End Sub

Private Sub Show(ByVal s As String)
    Debug.Print "["; s; "]"
End Sub

Private Sub Helper()
    Debug.Print "task: "; "shared text"
    done = 1
End Sub

' Never called.
Private Sub Unused()
    Debug.Print "shared text"
End Sub

' What it prints is expected where Main calls it.
Private Sub Callers()
    Dim s As String
    Third
    Show "shared text"
    s = Second()
    If s = "shared text" Then Debug.Print "equal"
    s = s & "shared text"
    Debug.Print s
    Debug.Print "ab"
End Sub

Public Sub Main()
    done = 0
    First ' expect-console: shared text
    ' expect-console: ab
    Debug.Print Second() ' expect-console: shared text
    Callers
    ' expect-console: shared text!
    ' expect-console: [shared text]
    ' expect-console: equal
    ' expect-console: shared textshared text
    ' expect-console: ab
    Third ' expect-console: shared text!
    CallTask "Helper", helperStack
    Do While done = 0
        Call Sleep(0.05)
    Loop
    ' expect-console: task: shared text
End Sub
