' vandrel: --objects
' An object copied into program memory and read back, byte for byte as a structure.
Option Explicit

Class Point
    Public x As Integer
    Public y As Byte
    Public Sub Show()
        Debug.Print CStr(x); " "; CStr(y)
    End Sub
End Class

Private Table As ProgMem Point

Public Sub Main()
    Dim p As Point, q As Point
    q = Table
    Call q.Show() ' expect-console: 0 0
    p.x = 300
    p.y = 4
    Table = p
    q = Table
    Call q.Show() ' expect-console: 300 4
End Sub
