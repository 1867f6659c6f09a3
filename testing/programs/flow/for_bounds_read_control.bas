' A For whose end or step reads its own control computes them from the control's value
' before the loop, whatever the start stores: with a known start and with one computed at
' run time, counting up and down, with Integer, Long and Byte controls.
Option Explicit

Private Function Seven() As Integer
    Seven = 7
End Function

Public Sub Main()
    Dim i As Integer, j As Integer, n As Integer, l As Long, b As Byte
    i = 1
    n = 0
    For i = 8 To i + 2 ' expect-warning(7): For loop will never be executed
        n = n + 1
    Next
    Debug.Print "end "; CStr(i); " "; CStr(n) ' expect-console: end 8 0
    i = 1
    n = 0
    For i = 3 To 9 Step i
        n = n + 1
    Next
    Debug.Print "step "; CStr(i); " "; CStr(n) ' expect-console: step 10 7
    j = 2
    For j = 5 To j * 4
    Next
    Debug.Print "product "; CStr(j) ' expect-console: product 9
    j = 2
    For j = Seven() To j * 4
    Next
    Debug.Print "called start "; CStr(j) ' expect-console: called start 9
    j = 20
    n = 0
    For j = 5 To j - 18 Step -1
        n = n + 1
    Next
    Debug.Print "down "; CStr(j); " "; CStr(n) ' expect-console: down 1 4
    l = 100000
    For l = 1 To l \ 25000 Step l \ 50000
    Next
    Debug.Print "long "; CStr(l) ' expect-console: long 5
    b = 3
    For b = 100 To b * 50
    Next
    Debug.Print "byte "; CStr(b) ' expect-console: byte 151
End Sub
