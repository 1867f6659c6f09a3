' vandrel: --target-device=TQ24
' Timing, random numbers, task locks and the heap through library routines.
Option Explicit

Public Sub Main()
    Dim t As Single, r As Single, p As UnsignedInteger
    Call Delay(0.01)
    Call Sleep(1)
    t = Timer()
    If t >= 0.0 Then Debug.Print "timer ok" ' expect-console: timer ok
    Call Randomize()
    r = Rnd()
    If r >= 0.0 And r < 1.0 Then Debug.Print "random ok" ' expect-console: random ok
    Call LockTask()
    Call UnlockTask()
    p = System.Alloc(10)
    If p <> 0 Then Debug.Print "allocated" ' expect-console: allocated
    Call System.Free(p)
End Sub
