' The sieve of Eratosthenes over a Byte array: the primes below 800.
Option Explicit

Private Const Size As Integer = 800
Private composite(0 To 799) As Byte

Public Sub Main()
    Dim i As Integer, j As Integer, count As Integer
    Register.GPIOR0 = 1
    For i = 0 To Size - 1
        composite(i) = 0
    Next
    count = 0
    For i = 2 To Size - 1
        If composite(i) = 0 Then
            count = count + 1
            j = i + i
            Do While j < Size
                composite(j) = 1
                j = j + i
            Loop
        End If
    Next
    Register.GPIOR0 = 2
    Debug.Print "primes "; CStr(count)
End Sub
