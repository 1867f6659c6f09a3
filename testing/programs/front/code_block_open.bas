' vandrel: --no-code
' A C block that runs to the end of the file.
Public Sub Main()
End Sub
#c
    int x;
' expect-error@8: expected C statements and #endC following #C
