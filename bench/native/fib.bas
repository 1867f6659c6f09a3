' Recursive Fibonacci numbers, in Integer and in Long.
Option Explicit

Private Function FibI(ByVal n As Integer) As Integer
    If n < 2 Then
        FibI = n
    Else
        FibI = FibI(n - 1) + FibI(n - 2)
    End If
End Function

Private Function FibL(ByVal n As Long) As Long
    If n < 2 Then
        FibL = n
    Else
        FibL = FibL(n - 1) + FibL(n - 2)
    End If
End Function

Public Sub Main()
    Dim a As Integer, b As Long
    Register.GPIOR0 = 1
    a = FibI(18)
    b = FibL(18)
    Register.GPIOR0 = 2
    Debug.Print "fib "; CStr(a); " "; CStr(b)
End Sub
