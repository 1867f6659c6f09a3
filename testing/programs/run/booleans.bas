' Booleans as values: negated, combined and compared with comparisons, printed.
Option Explicit

Private b As Boolean

Private Sub SetUp()
    b = True
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(Not (3 > 2)); " "; CStr(Not b); " "; CStr(b And Not b) ' expect-console: False False False
    Debug.Print Not b; " "; Not (3 > 2) ' expect-console: False False
    Debug.Print CStr(b Xor (3 > 2)); " "; CStr(b = (3 > 2)); " "; CStr(b <> (1 > 2)) ' expect-console: False True True
    If b = (3 > 2) Then Debug.Print "same" ' expect-console: same
End Sub
