' vandrel: --no-code --error-limit=1000 --objects
' Declarations that parse but break a rule of where or how they are declared.
Option AllocStr Off
Public Structure Point
    Dim x As Integer
    Dim Static y As Integer ' expect-error: the 'Static' attribute is allowed only for class members and procedure variables ' expect-error: 'Static' attribute cannot be used with structure members
    Dim p As Persistent Byte ' expect-error: "p", Persistent data types cannot be used for structure members
    Dim ps As Persistent String ' expect-error: Persistent data types cannot be used for structure members
    Dim Volatile vs As BoundedString_4 ' expect-error: the 'Volatile' attribute cannot be used for structure members
    Dim b As Byte Based 16 ' expect-error: "b", structure members cannot be Based
    Dim c As Byte Const Based 16 ' expect-error: "c", the 'Constant' attribute cannot be used for structure members ' expect-error: "c", structure members cannot be Based
    Dim a As Byte Alias x ' expect-error: structure members cannot be defined using Alias
    Dim i As Byte = 1 ' expect-error: an initial value is not allowed with a structure member
End Structure
Public Structure Line
    Dim Volatile start As Point ' expect-error: the 'Volatile' attribute cannot be used for structure members
    Dim finish As Point Based 16 ' expect-error: structure members cannot be Based
End Structure
Protected hidden As Byte ' expect-error: the 'Protected' attribute is allowed only for class members
Static kept As Byte ' expect-error: the 'Static' attribute is allowed only for class members and procedure variables
Public Private both As Byte ' expect-error: 'Public' and 'Private' cannot both be specified
Dim open() As Byte ' expect-error: "open", missing array dimension
Dim openText() As BoundedString_4 ' expect-error: "openText", missing array dimension
Dim openPoints() As Point ' expect-error: "openPoints", missing array dimension
Dim texts(3) As String ' expect-error: "texts", array of type String is allowed only if Option AllocStr is in effect
Dim fixedTexts(3) As String * 4 ' expect-error: arrays of fixed-length strings are not supported
Dim keptBit As Persistent Bit ' expect-error: "keptBit", Persistent Bit data type is not supported
Dim keptNibble As Persistent Nibble ' expect-error: "keptNibble", Persistent Nibble data type is not supported
Dim basedText As String Based 16 ' expect-error: "basedText": String types cannot be Based
Dim pair As Byte = {1, 2} ' expect-error: a single initialization value is allowed
Dim keptInit As Persistent Byte = 1 ' expect-error: an initial value is not allowed with this data type
Dim basedInit As Byte = 1 Based 16 ' expect-error: an initial value is not allowed with a Based variable
Dim target As Long
Dim Volatile viaAlias As Byte Alias target ' expect-error: the 'Volatile' attribute cannot be used with an Alias
Dim fixedAlias As String * 4 Alias target ' expect-error: an Alias cannot be defined as a fixed-length string
Dim boundedAlias As BoundedString_4 Alias target ' expect-error: an Alias cannot be defined as a bounded string
Dim textAlias As String Alias target ' expect-error: an Alias cannot be defined for type String
Dim deep(1, 2, 3, 4, 5, 6, 7, 8, 9) As Byte ' expect-error: exceeded maximum allowable array dimension
Static Const Fixed As Byte = 1 ' expect-error: the 'Static' attribute cannot be specified for a constant
Public Sub Main()
    Dim keptHere As Persistent BoundedString_4 ' expect-error: Persistent items must be declared at the module level
    Static count As Byte
End Sub
