' Open (new, both back ends): the store into a member of a structure is lost when an
' If True whose body stores into a member of another structure, with an Else, follows:
' the program prints "0 5" on TQVM and natively (with --optimize=no-useless-code: "8 5").
' Without the Else, or with plain variables in place of the members, it is right; the
' same holds of objects' members and of a Select Case whose first Case is always
' selected, with a Case Else. Reduced from seed 7700400 of the whole-program campaign.
Option Explicit
Structure S
    Public m As Long
End Structure
Public o As S
Public p As S

Public Sub Main()
    o.m = 8
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        p.m = 5
    Else
    End If
    Debug.Print CStr(o.m); " "; CStr(p.m) ' expect-console: 8 5
End Sub
