' vandrel: --objects
' Inside a method, constant indexes into the object's member arrays reach their elements,
' also in the increment and decrement forms, for the module object and an element of an
' array of objects.
Option Explicit
Class Box
    Public v(1 To 4) As Byte
    Public w(1 To 4) As Integer
    Public l(1 To 4) As Long
    Public f(1 To 3) As Single
    Public Sub Bump()
        v(3) = v(3) + 1
        v(4) = v(4) - 1
        w(2) = w(2) + 1
        w(4) = w(4) - 1
        l(3) = l(3) + 1
        l(2) = l(2) - 1
        f(2) = f(2) + 1.5
    End Sub
    Public Sub Loop2()
        Dim i As Integer
        For i = 1 To 3
            w(3) = w(3) + CInt(v(3)) * i
        Next
    End Sub
    Public Function Show() As String
        Show = CStr(v(1)) & CStr(v(2)) & CStr(v(3)) & CStr(v(4)) & " " & CStr(w(1)) & CStr(w(2)) & CStr(w(3)) & CStr(w(4)) & " " & CStr(l(1)) & CStr(l(2)) & CStr(l(3)) & CStr(l(4)) & " " & CStr(f(1)) & " " & CStr(f(2))
    End Function
End Class
Dim b As Box
Dim ba(1 To 2) As Box
Sub Main()
    Call b.Bump()
    Call b.Bump()
    Debug.Print b.Show() ' expect-console: 002254 020-2 0-220 0.0 3.0
    Call ba(2).Bump()
    Call ba(2).Loop2()
    Debug.Print ba(2).Show() ' expect-console: 001255 016-1 0-110 0.0 1.5
End Sub
