' s = s & ... whose joined value calls a Function joins the characters s had before the
' call: in place when no call can reach s, and the same when a call changes s (through a
' ByRef argument, or a module variable a Function sets). A join to a value the compiler
' knows (just stored) keeps it too. Both back ends.
Option Explicit

Private g As String
Private calls As Integer

Private Function Twice(ByVal n As Integer) As Integer
    calls = calls + 1
    Twice = n * 2
End Function

Private Function Grow(ByRef t As String) As String
    t = t & "!"
    Grow = "<" & t & ">"
End Function

Private Function Tail() As String
    g = "Z"
    Tail = "t"
End Function

Private Function Plus(ByVal t As String) As String
    Plus = t & "+"
End Function

Public Sub Main()
    Dim s As String, i As Integer, b As BoundedString(8)
    s = "a"
    For i = 1 To 3
        s = s & CStr(Twice(i))
    Next
    Debug.Print s; " "; CStr(calls) ' expect-console: a246 3
    s = s & CStr(Twice(5)) & "-" & Plus("q")
    Debug.Print s; " "; CStr(calls) ' expect-console: a24610-q+ 4
    s = s & Plus(Left(s, 2))
    Debug.Print s ' expect-console: a24610-q+a2+
    s = "m"
    s = s & Grow(s)
    Debug.Print s ' expect-console: m<m!>
    g = "g"
    g = g & Tail()
    Debug.Print g ' expect-console: gt
    s = "b"
    s = s & Plus(s) & Plus(s & "c")
    Debug.Print s ' expect-console: bb+bc+
    s = "BcA"
    s = s & CStr(calls)
    Debug.Print s ' expect-console: BcA4
    b = "xy"
    b = b & CStr(calls)
    Debug.Print b ' expect-console: xy4
End Sub
