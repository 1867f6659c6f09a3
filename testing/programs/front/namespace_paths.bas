' A name written with "::" finds the member of its namespace, through nested namespaces,
' as the dotted name does.
Option Namespaces
Namespace zz
    Function one() As Integer
        one = 1
    End Function
    Namespace inner
        Function three(ByVal n As Integer) As Integer
            three = n * 3
        End Function
    End Namespace
End Namespace
Public Sub Main()
    Debug.Print CStr(zz::one()); " "; CStr(zz.one()) ' expect-console: 1 1
    Debug.Print CStr(zz::inner::three(3)) ' expect-console: 9
End Sub
