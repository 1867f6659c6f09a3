' "v = v & x" after a store of a constant into v: the join starts from that constant
' (natively the C text appended x to an empty String, the store having been left out).
Option Explicit
Public g1 As Boolean
Public gi As Integer
Public gs As String

Public Sub Main()
    Dim v As String
    Dim w As String
    Dim u As String
    v = "1"
    v = (v & CStr(g1))
    Debug.Print v ' expect-console: 1False
    w = "2"
    w = w & CStr(gi)
    Debug.Print w ' expect-console: 20
    u = "3"
    u = u & gs & "!"
    Debug.Print u ' expect-console: 3!
End Sub
