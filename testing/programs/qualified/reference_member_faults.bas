' vandrel: --objects
' A member declared ByRef holds an address; a Bit, Nibble or String member has none.
Option Explicit

Structure Flags
    Dim on As Bit ByRef ' expect-error: "on", a member of type Bit cannot be ByRef
    Dim half As Nibble ByRef ' expect-error: "half", a member of type Nibble cannot be ByRef
    Dim text As String ByRef ' expect-error: "text", a member of type String cannot be ByRef
    Dim count As Integer ByRef
End Structure

Class Holder
    Public name As String ByRef ' expect-error: "name", a member of type String cannot be ByRef
End Class

Public Sub Main()
    Dim f As Flags
    f.count.DataAddress = f.count.DataAddress
End Sub
