' vandrel: --objects
' Data members declared ByRef hold the address of their data: the object's methods and
' the program read, write and step it through that address.
Option Explicit

Class Counter
    Public target As Integer ByRef
    Public big As Long ByRef
    Public Sub Aim()
        target.DataAddress = Total.DataAddress
    End Sub
    Public Sub Add(ByVal n As Integer)
        target = target + n
        target = target + 1
        big = big + 100000
    End Sub
End Class

Public Total As Integer
Public Grand As Long

Public Sub Main()
    Dim c As Counter
    Call c.Aim()
    c.big.DataAddress = Grand.DataAddress
    Total = 2
    Call c.Add(5)
    c.target = c.target + 1
    c.big = c.big - 1
    Debug.Print CStr(Total); " "; CStr(c.target); " "; CStr(Grand) ' expect-console: 9 9 99999
End Sub
