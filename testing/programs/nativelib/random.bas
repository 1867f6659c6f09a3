' vandrel: --target-device=TQ24
' Random numbers: a fixed sequence from the seed, the same on both back ends; Randomize
' starts it over from its own seed, and the seed register sets where it goes on. Timer
' counts the seconds a sleep took.
Option Explicit

Public Sub Main()
    Dim i As Integer, t As Single, d As Single
    For i = 1 To 3
        Debug.Print Rnd()
    Next
    ' expect-console: 2.861023E-6
    ' expect-console: 0.827577
    ' expect-console: 0.6524071
    Call Randomize()
    Debug.Print Rnd() ' expect-console: 0.256935
    Debug.Print Rnd() ' expect-console: 0.5878706
    Register.SeedPRNG = 0
    Debug.Print Rnd() ' expect-console: 2.861023E-6

    t = Timer()
    Call Sleep(0.25)
    d = Timer() - t
    Debug.Print CStr(d >= 0.249 And d < 0.26) ' expect-console: True
End Sub
