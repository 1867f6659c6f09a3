' vandrel: --objects
' A method called through an element of an array of objects whose index holds a call, or
' an element of another array indexed by a call: the called procedures are built and run
' before the method, on both back ends (a derived class overrides a Function the base
' calls), and the index variable stored just before the call is the one the call uses.
Option Explicit

Class Base
    Public mi As Integer
    Public Sub Bump(ByVal x As Integer)
        mi = mi + x
    End Sub
    Public Function Score() As Integer
        Score = 1
    End Function
End Class

Class Derived Extends Base
    Public Function Score() As Integer
        Score = 2
    End Function
End Class

Private one As Base

Function Two() As Integer
    Two = 2
End Function

Sub Main()
    Dim items(1 To 3) As Derived
    Dim at(1 To 3) As Integer
    Dim j As Integer
    at(1) = 3 : at(2) = 1
    Call items(at(one.Score())).Bump(5)
    Call items(items(Two()).mi + 1).Bump(7)
    j = 2
    Call items(j).Bump(50)
    Debug.Print CStr(items(1).mi); " "; CStr(items(2).mi); " "; CStr(items(3).mi) ' expect-console: 7 50 5
    Debug.Print CStr(items(1).Score()); " "; CStr(one.Score()) ' expect-console: 2 1
End Sub
