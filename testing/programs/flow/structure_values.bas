' A whole structure takes no single value: neither by assignment nor as the
' initialization value of its declaration.
Option Explicit
Structure Pt
    Dim x As Integer
    Dim y As Integer
End Structure

Public Sub Main()
    Dim p As Pt, r As Pt
    Dim q As Pt = 5 ' expect-error: Structure "q" cannot have initialization values
    p = 5 ' expect-error: assignment type conflict; left:Structure, right:integer constant
    p = "text" ' expect-error: assignment type conflict; left:Structure, right:String
    p = 2.5 ' expect-error: assignment type conflict; left:Structure, right:real constant
    r = p
    Debug.Print CStr(r.x)
End Sub
