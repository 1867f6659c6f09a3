' Names read from statements nested several blocks deep find what the nearest scope that
' declares them holds: a local before the module's variable of the same name, parameters,
' constants, enumeration members and their conversion, and a namespace's members by
' their qualified name.
Option Explicit
Option Namespaces On

Public Enum Level
    Low
    High = 9
End Enum

Private Const Stride As Integer = 3
Private total As Integer
Private hits As Integer

Public Namespace Geo
    Public Scale As Integer
    Public Function Twice(ByVal x As Integer) As Integer
        Twice = x * 2
    End Function
End Namespace

Private Function Deep(ByVal n As Integer) As Integer
    Dim total As Integer, i As Integer
    total = 100
    For i = 1 To n
        If i > 1 Then
            Select Case i
            Case 2, 3
                Do While total < 1000
                    total = total + Geo.Twice(Stride) + Geo.Scale
                    If total > 150 Then
                        hits = hits + 1
                        Exit Do
                    End If
                Loop
            Case Else
                If ToLevel(i + 5) = High Then total = total + i
            End Select
        End If
    Next
    Deep = total
End Function

Public Sub Main()
    Geo.Scale = 4
    total = 7
    Debug.Print CStr(Deep(4)) ' expect-console: 174
    Debug.Print CStr(total); " "; CStr(hits) ' expect-console: 7 2
End Sub
