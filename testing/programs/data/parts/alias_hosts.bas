' A module's own variables under Public aliases that another module reads and writes.
Option Explicit
Private hb(0 To 3) As Nibble
Public ab As Byte Alias hb(2)
Private hx As Integer
Public bx As Bit Alias hx
Public nx As Nibble Alias hx
Private hy As Byte
Private ay As Byte Alias hy
Public py As Byte Alias ay

Public Sub SetHosts()
    hb(2) = 5
    hb(3) = 6
    hx = 3
    hy = 9
End Sub

Public Function HostValues() As String
    HostValues = CStr(hb(2)) & " " & CStr(hx) & " " & CStr(hy)
End Function
