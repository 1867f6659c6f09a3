' vandrel: --no-code
' Declaration and procedure forms that the other programs leave out, each parsing without
' a word.
Option Explicit
Option References
Dim onOff As Bit
Dim big As UnsignedLong
Dim precise As Double
Dim counter As UnsignedInteger
Dim viaRef As Integer Reference
Dim viaByRef As Byte ByRef
Dim kept As Persistent Byte
Dim keptText As Persistent BoundedString_6
Dim keptText2 As Persistent BoundedString(6)
Dim keptLong As PersistentLong
Dim keptBool As PersistentBoolean
Dim keptByte As PersistentByte
Dim keptSingle As PersistentSingle
Dim keptString As PersistentString_8
Dim keptString2 As PersistentString(8)
Dim starLen As String * Half
Const Half As Integer = 4
Dim ByteAlign aligned As Byte
Dim Volatile ByteAlign both As Byte
Public Structure Point
    Dim x As Integer
    Dim y As Integer
    #notice "inside a structure"
End Structure
Dim p1 As Point Reference
Dim p2 As Point ByRef
Dim p3 As Persistent Point
Dim keptPoint As PersistentStructure Point
Dim keptPoint2 As PersistentType Point
Dim fresh As New UnsignedInteger
Dim fresh2 As New UnsignedLong
Dim fresh3 As New BoundedString_5
Dim fresh4 As New BoundedString(5)
Dim fresh5 As New PersistentInteger
Dim base As UnsignedInteger
Dim constBased As Byte Const Based base
Dim parts(3) As Byte
Dim aliasItem As Byte Alias parts(1)
Declare Sub External(ByVal a As Integer)
Declare Function Twice Alias "twice_c"(ByVal a As Integer) As Integer
Declare Outside(4) As Byte
Declare OutsideAttr As Byte Attribute(Volatile)
Declare OutsidePersistent As Persistent Integer

Public Function Sum(ByVal a As Integer, ByVal b As Integer) As Integer ByRef
End Function
Public Function Diff(ByVal a As Integer) As Integer Attribute(Inline)
End Function
Public Function Third(ByVal a As Integer) As Integer ByRef Attribute(Inline, "LinkSym:a_sym,b_sym")
End Function
Public Sub Based1() Based 16
End Sub
Public Sub Aliased() Alias other_name
End Sub
Public Sub Aliased2() Alias "other_name2"
End Sub
Public Sub Attrs() Attribute(Inline, NoInline)
End Sub
Public Sub Open1(ByRef arr() As Byte)
End Sub
Public Sub Uses(ByVal p As Point)
End Sub
Public Function MakePoint() As Point
End Function
' expect-notice@28: "inside a structure"
