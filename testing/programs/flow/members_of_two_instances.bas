' vandrel: --objects
' Members of the same name in two structures or objects are two variables: a store into
' one stays when a branch that is always taken stores into the other.
Option Explicit
Structure S
    Public m As Long
End Structure
Structure Outer
    Public n As Byte
    Public s As S
End Structure
Class C
    Public k As Integer
End Class
Public o As S
Public p As S
Public oc As C
Public pc As C

Public Sub Main()
    Dim a As S
    Dim b As S
    Dim u As Outer
    Dim w As Outer
    o.m = 8
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        p.m = 5
    Else
    End If
    Debug.Print CStr(o.m); " "; CStr(p.m) ' expect-console: 8 5

    a.m = -70000
    Select Case 1
    Case 1 ' expect-warning(7): this Case will always be selected
        b.m = 9
    Case Else ' expect-warning(7): this Case will never be selected
        b.m = 1
    End Select
    Debug.Print CStr(a.m); " "; CStr(b.m) ' expect-console: -70000 9

    oc.k = 300
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        pc.k = -2
    Else
        pc.k = 3
    End If
    Debug.Print CStr(oc.k); " "; CStr(pc.k) ' expect-console: 300 -2

    u.s.m = 12
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        w.s.m = 13
    Else
    End If
    Debug.Print CStr(u.s.m); " "; CStr(w.s.m) ' expect-console: 12 13
End Sub
