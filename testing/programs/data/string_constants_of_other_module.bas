' String constants of another module, stored, joined, compared, measured and passed:
' natively each module has its own string table, so the text is written into the table
' of the module whose code names it.
Option Explicit
#include "parts/string_constants.bas"

Public Sub Main()
    Dim s As String
    Dim t As String
    s = Greet
    t = s & Num
    Debug.Print s; "|"; t; "|"; Greet & "!" ' expect-console: hey|hey42|hey!
    Debug.Print CStr(Len(Num)) ' expect-console: 2
    If t = Greet & "42" Then Debug.Print "same" ' expect-warning(7): conditional expression is always true ' expect-console: same
    Call Say(Greet) ' expect-console: <hey>
    Call Say(Num & s) ' expect-console: <42hey>
End Sub
