' Persistent variables keep what is stored in them: stepped, computed with and stored
' again from another procedure.
Option Explicit

Public Counter As Persistent Integer
Public Total As Persistent Long
Public Level As Persistent Single
Public Flag As Persistent Byte

Private Sub Store()
    Counter = 41
    Total = -123456
    Level = 2.5
    Flag = 7
End Sub

Public Sub Main()
    Call Store()
    Counter = Counter + 1
    Total = Total * 2 + CLng(Counter)
    Level = Level * 2.0
    Flag = Flag - 1
    Debug.Print CStr(Counter); " "; CStr(Total); " "; CStr(Level); " "; CStr(Flag) ' expect-console: 42 -246870 5 6
End Sub
