' Procedures of a namespace read their parameters and locals, and are called by their
' qualified name.
Option Explicit
Option Namespaces On

Public Namespace Geo
    Public Function Twice(ByVal x As Integer) As Integer
        Dim y As Integer
        y = x * 2
        Twice = y
    End Function
    Public Sub Show(ByVal x As Integer)
        Debug.Print CStr(Twice(x))
    End Sub
End Namespace

Public Sub Main()
    Debug.Print CStr(Geo.Twice(21)) ' expect-console: 42
    Call Geo.Show(21) ' expect-console: 42
End Sub
