' vandrel: --no-code
' Declarations of every kind at module level and in a procedure parse without a word.
Option Explicit
Public Const Limit As Integer = 10, Half As Integer = Limit \ 2
Private Const Greeting As String = "hi"
Dim counts(1 To 5, 3) As Byte
Public total As Long, ratio As Single
Private name As String
Dim Volatile flags As Byte
Public fixed As String * 8
Dim bounded As BoundedString(12)
Dim wide As BoundedString_4
Public saved As Persistent Integer
Dim table(Limit) As Integer = {1, 2, 3}
Dim started As Boolean = 1 = 1
Dim lowNibble As Nibble Alias flags
Dim base As UnsignedInteger
Dim viaBase As Byte Based base
Dim raw As Byte Attribute(Volatile, "Alias:raw_byte")
Public Structure Point
    Public x As Integer
    Dim y As Integer
    Private tag As Byte
End Structure
Type Pair
    first As Byte
    second As Byte
End Type
Union Word
    Public whole As UnsignedInteger
    Public low As Byte
End Union
Public Enum Color
    Red
    Green = 5
    Blue
End Enum
Const Favourite As Color = Green
Dim here As Point
Declare Function ReadSensor(ByVal channel As Byte) As Integer ' expect-error: external Sub declarations are only available for native mode targets
Declare external As Integer Alias "ext_value"

Public Sub Main()
    Dim i As Integer = 3
    Static calls As Long
    Dim local As Point
    Const Steps As Byte = 4
    Enum Mode
        Idle
        Busy
    End Enum
    Structure Cell
        Dim value As Byte
    End Structure
    i = i + 1
    counts(1, 2) = 7
End Sub

Private Function Twice(ByVal a As Integer, ByRef b As Byte = 3, values() As Byte) As Integer ' expect-error: parameter 2, 'ByRef' parameters cannot have a default value ' expect-error: following a parameter with a default value, parameter 3 must also have a default value
    Twice = a * 2
End Function
