' Open (new, both back ends): "s = s + (-s)" in a For loop stops the compiler with
' "Internal error: exception: access violation" (the sanitizers: a use after free in
' StmtAssign::OnUnreachable, reached from the simplification of the sum to 0 through
' the release of the loop's phi). Outside a loop, in a Do loop, as (-s) + s, as s - s or
' as a Single it builds. Reduced from seed 7700453 of the whole-program campaign, where
' it was "st23 = st23 + (st23 \ (-1))" with a Static st23.
Option Explicit
Public s As Integer

Public Sub Main()
    Dim i As Integer
    For i = 4 To 7
        s = s + (-s)
    Next
    Debug.Print CStr(s) ' expect-console: 0
End Sub
