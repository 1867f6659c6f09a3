' Whole structures copied to and from program memory: into RAM, from RAM, and on into
' Persistent memory through the stack.
Option Explicit

Structure Pair
    Dim a As Integer
    Dim b As Byte
End Structure

Private Table As ProgMem Pair
Public Saved As Persistent Pair

Public Sub Main()
    Dim p As Pair, q As Pair
    q = Table
    Debug.Print CStr(q.a); " "; CStr(q.b) ' expect-console: 0 0
    p.a = 300
    p.b = 4
    Table = p
    q = Table
    Debug.Print CStr(q.a); " "; CStr(q.b) ' expect-console: 300 4
    Saved = Table
    q = Saved
    Debug.Print CStr(q.a); " "; CStr(q.b) ' expect-console: 300 4
End Sub
