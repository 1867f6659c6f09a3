' A module whose public names the qualified-name programs reach through its name.
Option Explicit

Public total As Integer
Public Const Scale As Integer = 3

Public Sub Store(ByVal n As Integer)
    total = n * 2
End Sub
