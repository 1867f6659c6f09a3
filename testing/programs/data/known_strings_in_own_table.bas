' A String whose value the compiler knows from a store it still makes (CStr of a value
' a For that never runs leaves behind) is written as a literal of the module whose code
' reads it: natively the text is in that module's string table under the index the C
' names, through a print, a join, a comparison, Len and an argument, for CStr of an
' Integer, a Single, a Byte and a Long, at module level and in a procedure's local.
' Reduced from seed 8701288 of the whole-program campaign.
Option Explicit

Public g2 As String
Public g3 As String
Public g4 As String
Public g5 As String

Private Sub Show(ByVal s As String)
    Debug.Print "["; s; "]"
End Sub

Public Sub Main()
    Dim j24 As Single
    For j24 = 1.0 To 0.5 Step 0.5 ' expect-warning(7): For loop will never be executed
    Next
    g2 = CStr(CInt(j24))
    Debug.Print ""; g2; " " ' expect-console: 1 
    Debug.Print g2 & "x" ' expect-console: 1x
    Debug.Print CStr(Len(g2)) ' expect-console: 1
    If g2 = "1" Then Debug.Print "eq" ' expect-console: eq
    Call Show(g2) ' expect-console: [1]
    g3 = CStr(j24 * 2.5)
    Debug.Print g3 ' expect-console: 2.5
    g4 = CStr(CByte(j24) + 6)
    Debug.Print g4 ' expect-console: 7
    g5 = CStr(CLng(j24) * 100000)
    Debug.Print g5 ' expect-console: 100000
    Call Local()
End Sub

Private Sub Local()
    Dim j As Single
    Dim s As String
    For j = 2.0 To 0.5 ' expect-warning(7): For loop will never be executed
    Next
    s = CStr(CLng(j))
    Debug.Print "a"; s; "b" ' expect-console: a2b
    Debug.Print s & "c" ' expect-console: 2c
    Call Show(s) ' expect-console: [2]
End Sub
