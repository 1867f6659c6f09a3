' String constants and a routine of a module that another module uses.
Option Explicit
Public Const Greet As String = "hey"
Public Const Num As String = "42"

Public Sub Say(ByVal w As String)
    Debug.Print "<"; w; ">"
End Sub
