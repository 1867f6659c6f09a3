' Persistent variables must fit the device's Persistent memory after its VM header.
Public Saved(1 To 248) As Persistent Long
Public OneMore As Persistent Byte

Public Sub Main()
End Sub
' expect-error@0: the aggregate size of Persistent variables exceeds the available space (992 bytes)
