' vandrel: --no-code
' A module that uses every declaration and statement form parses without a word. The
' #error at its end stops the compilation after the parse: this program checks the
' grammar and its actions, and the programs that compile check the rest.
Option Explicit
Option References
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
Dim started As Boolean = True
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
Declare Function ReadSensor(ByVal channel As Byte) As Integer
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

Private Function Twice(ByVal a As Integer, ByRef b As Byte = 3, values() As Byte) As Integer
    Twice = a * 2
End Function
#c
    static int shared;
#endc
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
Dim starLen As String * Quarter
Const Quarter As Integer = 4
Dim ByteAlign aligned As Byte
Dim Volatile ByteAlign both As Byte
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
Dim address As UnsignedInteger
Dim constBased As Byte Const Based address
Dim parts(3) As Byte
Dim aliasItem As Byte Alias parts(1)
Declare Sub Outer(ByVal a As Integer)
Declare Function TwiceC Alias "twice_c"(ByVal a As Integer) As Integer
Declare Outside(4) As Byte
Declare OutsideAttr As Byte Attribute(Volatile)
Declare OutsidePersistent As Persistent Integer
Declare OutsideText As BoundedString(8)
Declare OutsidePoint As Point
Declare OutsideQualified As Shapes.Point
Dim qualified As Shapes.Point
Dim qualifiedDeep As Outer.Shapes.Point
Dim keptQualified As Persistent Shapes.Point
#include_path "inc"
Enum Level
    Low
    High
End Enum
Type Triple
    first As Byte
End Type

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
Public Function MakeQualified() As Shapes.Point
End Function
Public Function Fixed1() Const As Byte
End Function
Public Function Fixed2() Const As Byte ByRef
End Function
Public Function Fixed3() Const As Byte Attribute(Inline)
End Function
Public Function Fixed4() Const As Byte ByRef Attribute(Inline)
End Function
Dim grid(4, 4) As Point
Dim spot As Point
Dim text As String
Dim ok As Boolean
Dim taskStack(40) As Byte
Public Sub Worker()
End Sub
Public Sub Worker2(ByVal n As Byte)
End Sub
Public Function Pick(ByVal n As Integer) As Integer
    Pick = n
End Function
Public Function Origin() As Point
End Function
Public Sub Statements()
    Dim i As Integer, j As Integer
    Declare Sub Inner(ByVal a As Byte)
    Union Both
        Dim whole As Integer
        Dim part As Byte
    End Union
    Type Local
        a As Byte
    End Type
    ok = (i = j) Xor (i < j)
    ok = (i > j) Or (i <> j)
    ok = (i >= j) And (i <= j)
    ok = Not ok
    text = "a" & "b"
    i = i - 1
    i = i Mod 3
    ratio = ratio / 2.5
    i = -i
    i = +i
    ratio = ratio ^ 2
    ratio = 1.5E3
    grid(1, 2).x = 3
    spot.y = grid(1, 2).y
    @flags = 1
    @spot.x = 2
    @grid(1, 1) = spot
    @grid(1, 1).y = 4
    Worker
    Worker2 5
    Call Worker
    Call Worker2(5)
    i = Pick(3)
    i = Origin().x
    i = Origin.x
    flags = @flags
    i = @grid(1, 1).x
    i = Pick()
    i = @Pick(1)
    i = @Pick()
    i = @grid().x
    i = grid(1, 1).corner.x
    i = spot.x()
    i = spot.x(1)
    If i = 1 Then
    ElseIf i = 2 Then
    Else
    End If
    Do While i < 3
        i = i + 1
        If i = 2 Then Exit Do
    Loop
    Do Until i = 0
        i = i - 1
    Loop
    Do
    Loop Until i = 0
    Do
    Loop While i > 0
    For i = 1 To 10 Step 2
        If i = 3 Then Exit For
    Next i
    Select Case i
    Case 1, 2
    Case 3 To 5
    Case Is = 6
    Case Is < 7
    Case Is > 8
    Case Is <> 9
    Case Is >= 10
    Case Is <= 11
    Case Else
    End Select
    With spot
        .x = 1
    End With
    With grid(1, 2)
        .y = 2
    End With
    With Register
    End With
    With Module
    End With
    With Option
    End With
    Goto Done
    i = 1: j = 2
Done:
    CallTask Worker, taskStack
    CallTask "Worker", taskStack, 40
    CallTask Worker2(3), taskStack
    CallTask Worker(), taskStack
    CallTask Tasks.Worker, taskStack
    Debug.Print
    Debug.Print "a"; "b"
    Debug.Print "a";
    Console.Write("x")
    Console.WriteLine("y")
#asm
    nop
#endasm
#c
    ;
#endc
    Exit Sub
End Sub
Public Function Leave() As Integer
    Exit Function
End Function
' expect-error@+1: parsed
#error parsed
