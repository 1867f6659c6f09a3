' vandrel: --objects
' A String member of an object, and of an element of an array of objects, assigned
' outside its class: natively the String is passed by its address, as a structure's is.
Option Explicit
Class S6
    Public m7 As String
    Public m8 As Integer
End Class
Private r As S6
Private ra(1 To 2) As S6

Public Sub Main()
    r.m7 = "ab"
    ra(2).m7 = r.m7 & "c"
    Debug.Print r.m7; " "; ra(2).m7 ' expect-console: ab abc
End Sub
