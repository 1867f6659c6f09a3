' A structure in Persistent memory whose member holds the address of data in RAM: the
' address is read from Persistent memory, the data through it.
Option Explicit

Structure Point
    Dim x As Integer
    Dim on As Bit
End Structure

Structure Link
    Dim id As Byte
    Dim count As Integer ByRef
    Dim point As Point ByRef
End Structure

Public Kept As Persistent Link
Public Total As Integer
Public Spot As Point

Public Sub Main()
    Kept.count.DataAddress = Total.DataAddress
    Kept.point.DataAddress = Spot.DataAddress
    Kept.count = 12
    Kept.count = Kept.count + 1
    Kept.point.x = -3
    Kept.point.on = 1
    Debug.Print CStr(Total); " "; CStr(Spot.x); " "; CStr(Spot.on) ' expect-console: 13 -3 1
    Debug.Print CStr(Kept.point.x) ' expect-console: -3
End Sub
