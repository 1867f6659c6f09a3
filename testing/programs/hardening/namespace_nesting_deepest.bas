' vandrel: --namespaces
' Namespaces nest 256 deep, as blocks may; the innermost one's members are reached by
' their full name.
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Namespace N
Public Sub Hello()
    Debug.Print "deepest"
End Sub
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace
End Namespace

Public Sub Main()
    Call N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.Hello() ' expect-console: deepest
End Sub
