' Structure members declared ByRef hold the address of their data: reads, writes and
' steps go through it, and its DataAddress sets and gives that address.
Option Explicit

Structure Pair
    Dim a As Integer
    Dim b As Byte
End Structure

Structure Bits
    Dim tag As Byte
    Dim on As Bit
    Dim level As Nibble
End Structure

Structure Holder
    Dim tag As Byte
    Dim bits As Bits ByRef
    Dim count As Integer ByRef
    Dim pair As Pair ByRef
    Dim big As Long ByRef
End Structure

Structure Table
    Dim cells(1 To 3) As Integer ByRef
End Structure

Structure Node
    Dim value As Integer
    Dim nextNode As Node ByRef
End Structure

Public Total As Integer
Public A As Integer
Public B As Integer
Public Holders(1 To 2) As Holder

Public Sub Main()
    Dim h As Holder
    Dim p As Pair
    Dim n As Long
    Dim flags As Bits
    Dim first As Node, second As Node
    Dim t As Table
    Dim i As Integer
    Total = 5
    h.count.DataAddress = Total.DataAddress
    h.pair.DataAddress = p.DataAddress
    h.big.DataAddress = n.DataAddress
    Debug.Print CStr(h.count) ' expect-console: 5
    h.count = 41
    h.count = h.count + 1
    Debug.Print CStr(Total) ' expect-console: 42
    h.pair.a = 300
    h.pair.b = 7
    h.big = 70000
    Debug.Print CStr(p.a); " "; CStr(p.b); " "; CStr(n) ' expect-console: 300 7 70000
    Debug.Print CStr(h.count.DataAddress = Total.DataAddress) ' expect-console: True
    Holders(2).count.DataAddress = p.a.DataAddress
    Holders(2).count = -9
    Debug.Print CStr(p.a); " "; CStr(Holders(2).count) ' expect-console: -9 -9
    h.bits.DataAddress = flags.DataAddress
    h.bits.on = 1
    h.bits.level = 9
    h.bits.tag = h.bits.tag + 10
    Debug.Print CStr(flags.on); " "; CStr(flags.level); " "; CStr(h.bits.tag) ' expect-console: 1 9 10
    first.value = 1
    second.value = 2
    first.nextNode.DataAddress = second.DataAddress
    second.nextNode.DataAddress = first.DataAddress
    first.nextNode.nextNode.value = 10
    Debug.Print CStr(first.value); " "; CStr(first.nextNode.value) ' expect-console: 10 2
    t.cells(1).DataAddress = A.DataAddress
    t.cells(3).DataAddress = B.DataAddress
    t.cells(1) = 4
    i = 3
    t.cells(i) = 7
    t.cells(i) = t.cells(i) + t.cells(1)
    Debug.Print CStr(A); " "; CStr(B) ' expect-console: 4 11
End Sub
