' vandrel: --objects --no-code
' A member name is declared once per class; the declaration stops the module's checks.
Class Twice
    Dim a As Integer
    Dim a As Byte ' expect-error: class member "a" already defined at line 4
End Class
Public Sub Main()
End Sub
