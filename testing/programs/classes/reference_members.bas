' vandrel: --objects
' Data members declared ByRef hold the address of their data: the object's methods and
' the program read, write and step it through that address; an object may point at
' objects of its own class.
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

Class Item
    Public value As Integer
    Public nextItem As Item ByRef
    Public Function Sum() As Integer
        Sum = value + nextItem.value
    End Function
End Class

Public Total As Integer
Public Grand As Long

Public Sub Main()
    Dim c As Counter
    Dim a As Item, b As Item
    Call c.Aim()
    c.big.DataAddress = Grand.DataAddress
    Total = 2
    Call c.Add(5)
    c.target = c.target + 1
    c.big = c.big - 1
    Debug.Print CStr(Total); " "; CStr(c.target); " "; CStr(Grand) ' expect-console: 9 9 99999
    a.value = 1
    b.value = 2
    a.nextItem.DataAddress = b.DataAddress
    b.nextItem.DataAddress = a.DataAddress
    a.nextItem.nextItem.value = 10
    Debug.Print CStr(a.Sum()); " "; CStr(b.Sum()) ' expect-console: 12 12
End Sub
