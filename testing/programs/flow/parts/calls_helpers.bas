' A module whose routines the program calls only through the module's name.
Option Explicit

Public Function Square(ByVal n As Integer) As Integer
    Dim r As Integer
    r = n * n
    Square = r
End Function

Public Function Label(ByVal n As Integer) As String
    Dim s As String
    s = "#" & CStr(n)
    Label = s
End Function

Public Sub Report(ByVal n As Integer)
    Dim t As Integer
    t = n + 100
    Debug.Print "report "; CStr(t)
End Sub
