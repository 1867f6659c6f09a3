' Open (both back ends, with useless-code removal): a store into a local array that is
' never read is dropped with the whole array, and the call in its index goes with it: Two
' is never called, so the count of its calls prints 0 (1 with --optimize=no-useless-code).
' The useless-store test keeps a call of the target only for string routines; the index's
' calls must run (and their values be discarded) when the array gets no storage.
' Found beside seed 9420247 of the whole campaign.
Option Explicit

Private calls As Integer

Function Two() As Byte
    calls = calls + 1
    Two = 2
End Function

Public Sub Main()
    Dim a(1 To 3) As Byte
    a(Two()) = 26
    Debug.Print "unread array calls "; CStr(calls)
End Sub

' expect-console: unread array calls 1
