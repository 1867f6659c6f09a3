' vandrel: --objects
' Objects copied into Persistent memory, between Persistent objects and back into RAM,
' byte for byte as structures are.
Option Explicit

Class Point
    Public x As Integer
    Public y As Byte
    Public Sub Show()
        Debug.Print CStr(x); " "; CStr(y)
    End Sub
End Class

Public Saved As Persistent Point
Public Copied As Persistent Point

Public Sub Main()
    Dim p As Point, q As Point
    p.x = 1234
    p.y = 56
    Saved = p
    Copied = Saved
    q = Copied
    Call q.Show() ' expect-console: 1234 56
    Saved.x = -5
    q = Saved
    Call q.Show() ' expect-console: -5 56
End Sub
