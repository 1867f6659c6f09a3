' A join to a String whose value the compiler knows, "v = "1"" followed by
' "v = v & CStr(g1)", keeps that value on both back ends: natively the join is not made in
' place (where the store it reads may be gone as useless) but written with the known value.
' Reduced from seed 100028 of the whole-program generator.
Option Explicit
Public g1 As Boolean

Public Sub Main()
    Dim v As String
    v = "1"
    v = (v & CStr(g1))
    Debug.Print v ' expect-console: 1False
End Sub
