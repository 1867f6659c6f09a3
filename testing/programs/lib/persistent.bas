' vandrel: --target-device=TQ24
' Persistent memory: variables of each size, a bounded string and an array kept there,
' read and written by assignment and byte by byte through the library routines.
Option Explicit
Public count As Persistent Integer
Public total As Persistent Long
Public label As Persistent BoundedString_6
Public readings(1 To 3) As Persistent Byte
Public scale As Persistent Single

Public Sub Main()
    Dim i As Integer, at As Integer, back(1 To 4) As Byte
    count = 0
    i = 1
    Do While i <= 3
        readings(i) = CByte(i * 10)
        count = count + 1
        i = i + 1
    Loop
    total = 100000
    total = total + CLng(count)
    label = "vdl"
    scale = 0.5
    Debug.Print CStr(count); " "; CStr(total); " ["; label; "] "; CStr(scale * 3.0) ' expect-console: 3 100003 [vdl] 1.5
    Debug.Print CStr(readings(1)); " "; CStr(readings(3)) ' expect-console: 10 30
    at = CInt(readings.DataAddress)
    Call PersistentPoke(77, at + 1)
    Debug.Print CStr(readings(2)); " "; CStr(PersistentPeek(at)); " "; CStr(PersistentPeek(at + 2)) ' expect-console: 77 10 30
    ' 100003 is &H000186A3, kept low byte first.
    Call GetPersistent(total.DataAddress, back, 4)
    Debug.Print CStr(back(1)); " "; CStr(back(2)); " "; CStr(back(3)); " "; CStr(back(4)) ' expect-console: 163 134 1 0
    back(4) = 1
    Call PutPersistent(total.DataAddress, back, 4)
    Debug.Print CStr(total) ' expect-console: 16877219
    Debug.Print CStr(Register.PersistentUsed) ' expect-console: 21
End Sub
