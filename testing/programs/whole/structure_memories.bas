' Whole structures copied between memories: from RAM into Persistent memory and back,
' from Persistent to Persistent memory, members and elements of Persistent data, and a
' function's result stored in Persistent memory.
Option Explicit

Structure Pair
    Dim a As Integer
    Dim b As Byte
End Structure

Structure Outer
    Dim n As Byte
    Dim inner As Pair
End Structure

Public Saved As Persistent Pair
Public Copied As Persistent Pair
Public Kept As Persistent Outer
Public Rows(1 To 2) As Persistent Pair

Private Function Made(ByVal a As Integer) As Pair
    Made.a = a
    Made.b = 9
End Function

Public Sub Main()
    Dim p As Pair, q As Pair
    p.a = 1234
    p.b = 56
    Saved = p
    Debug.Print CStr(Saved.a); " "; CStr(Saved.b) ' expect-console: 1234 56
    Copied = Saved
    q = Copied
    Debug.Print CStr(q.a); " "; CStr(q.b) ' expect-console: 1234 56
    Saved = Made(-7)
    q = Saved
    Debug.Print CStr(q.a); " "; CStr(q.b) ' expect-console: -7 9
    Kept.n = 3
    Kept.inner = p
    Rows(2) = Kept.inner
    q = Rows(2)
    Debug.Print CStr(Kept.n); " "; CStr(q.a); " "; CStr(q.b) ' expect-console: 3 1234 56
End Sub
