' vandrel: --no-code --error-limit=1000 --objects
' Procedure heads whose words do not fit the procedure, and a parameter named twice.
Final Sub S1() ' expect-error: the 'Final' attribute is not allowed here
End Sub
Static Sub S2() ' expect-error: the 'Static' attribute is allowed only for class methods
End Sub
Protected Sub S3() ' expect-error: the 'Protected' attribute is allowed only for class methods
End Sub
Abstract Sub S4() ' expect-error: the 'Abstract' attribute allowed only for class methods
End Sub
Public Private Sub S5() ' expect-error: 'Public' and 'Private' cannot both be specified
End Sub
Sub S6() Attribute("Bogus:x") ' expect-error@+1: unrecognized procedure attribute "Bogus"
End Sub
Declare Sub D1() Attribute(Inline, NoInline, Pure) ' expect-error: "D1" the 'Inline' attribute is not valid with Declared procedures ' expect-error: "D1" the 'NoInline' attribute is not valid with Declared procedures ' expect-error: "D1" the 'Pure' attribute is not valid with Declared procedures
Sub Params(a As Byte, b As Byte, a As Integer) ' expect-error: parameter 3, "a" is already defined in module "procedure_checks" at line 16
End Sub
Sub Main()
End Sub
Class K
Abstract Static Sub M2() ' expect-error: an Abstract method cannot be Static
End Sub
Public Private Sub M3() ' expect-error: only one of 'Public', 'Private' and 'Protected' can be specified
End Sub
End Class
