' Single arithmetic: a sum of products and quotients.
Option Explicit

Public Sub Main()
    Dim i As Integer, x As Single, sum As Single
    Register.GPIOR0 = 1
    sum = 0.0
    For i = 1 To 200
        x = CSng(i)
        sum = sum + (x * 1.25 - 0.5) / (x + 2.0)
    Next
    Register.GPIOR0 = 2
    Debug.Print "sum "; CStr(CLng(Fix(sum * 100.0)))
End Sub
