' Long arithmetic: a linear congruential sequence (wrapping around), with sums, quotients
' and remainders of its values.
Option Explicit

Public Sub Main()
    Dim i As Integer, x As Long, sum As Long, mix As Long
    Register.GPIOR0 = 1
    x = 12345
    sum = 0
    mix = 0
    For i = 1 To 100
        x = x * 1103515245 + 12345
        sum = sum + x \ 65536
        mix = mix Xor (x Mod 1000)
    Next
    Register.GPIOR0 = 2
    Debug.Print "long "; CStr(x); " "; CStr(sum); " "; CStr(mix)
End Sub
