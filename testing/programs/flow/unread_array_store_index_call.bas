' A store into a local array that nothing reads still runs the calls in its index (and
' in a member's index, and beside a value that calls too), with and without the removal
' of useless stores: Two is called once per store. Found beside seed 9420247 of the
' whole-program campaign.
Option Explicit

Private calls As Integer

Private Type Pair
    cells(1 To 3) As Byte
End Type

Function Two() As Byte
    calls = calls + 1
    Two = 2
End Function

Public Sub Main()
    Dim a(1 To 3) As Byte
    Dim p As Pair
    a(Two()) = 26
    Debug.Print "unread array calls "; CStr(calls) ' expect-console: unread array calls 1
    a(Two()) = Two()
    p.cells(Two()) = 5
    Debug.Print "with value and member "; CStr(calls) ' expect-console: with value and member 4
End Sub
