' Persistent variables keep what is stored in them: scalars, an array and a structure,
' stepped, computed with and stored again from another procedure.
Option Explicit

Structure Pair
    Dim a As Integer
    Dim b As Byte
End Structure

Public Counter As Persistent Integer
Public Total As Persistent Long
Public Level As Persistent Single
Public Flag As Persistent Byte
Public Saved As Persistent Pair
Public Counts(1 To 3) As Persistent Integer

Private Sub Store()
    Counter = 41
    Total = -123456
    Level = 2.5
    Flag = 7
    Saved.a = 10
    Saved.b = 3
    Counts(2) = 5
End Sub

Public Sub Main()
    Call Store()
    Counter = Counter + 1
    Total = Total * 2 + CLng(Counter)
    Level = Level * 2.0
    Flag = Flag - 1
    Debug.Print CStr(Counter); " "; CStr(Total); " "; CStr(Level); " "; CStr(Flag) ' expect-console: 42 -246870 5.0 6
    Saved.a = Saved.a + 1
    Saved.b = Saved.b - 1
    Counts(2) = Counts(2) + 1
    Debug.Print CStr(Saved.a); " "; CStr(Saved.b); " "; CStr(Counts(2)) ' expect-console: 11 2 6
End Sub
