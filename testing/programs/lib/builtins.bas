' vandrel: --target-device=TQ24
' System values: those the device model gives, those the placed program gives, and a
' system variable written and read.
Option Explicit

Private table(1 To 5) As Long
Public saved As Persistent Integer

Public Sub Main()
    table(1) = 1
    saved = 2
    Debug.Print CStr(Register.PersistentStart); " "; CStr(Register.PersistentSize) ' expect-console: 32 992
    Debug.Print CStr(Register.CPUFrequency); " "; CStr(Register.RTCTickFrequency) ' expect-console: 14745600 512
    Debug.Print CStr(Register.RamUsed); " "; CStr(Register.PersistentUsed) ' expect-console: 20 2
    If Register.CodeSize > 100 And Register.CodeSize < 400 Then Debug.Print "code size ok" ' expect-console: code size ok
    Register.TimerSpeed1 = 3
    Debug.Print CStr(Register.TimerSpeed1) ' expect-console: 3
End Sub
