' vandrel: --no-code --error-limit=1000 --objects
' Class and namespace heads parse in every form; the checks of a head do not stop the
' class from being declared.
Public Namespace Shapes
Public Structure Point
    Dim x As Integer
End Structure
End Namespace
Private Namespace Hidden
Public Namespace Shown ' expect-warning: the 'Public' attribute is ineffective within a private namespace
End Namespace
End Namespace
Class A1
Public:
    Dim x As Integer
Private:
Protected: x ' expect-error: expected end-of-line following section specifier
Protected:
Public Sub Work()
End Sub
End Class
Class A2 Attribute(Cpp)
End Class
Class A3 Attribute(Cpp, Volatile, ByteAlign, Static) Extends A1 ' expect-error: the 'Static' attribute is not allowed
End Class
Class A4 Attribute(Cpp) Extends A1 Includes M1, M2
End Class
Class A5 Attribute(Cpp) Includes M1
End Class
Class A6 Extends A1 Includes M1
End Class
Class A7 Extends A1
End Class
Class A8 Includes "M1", M2
Namespace Inner ' expect-error: "Inner": cannot define a namespace within a class
End Namespace
Class A9 ' expect-error: "A9": cannot define a class within a class
End Class
End Class ' expect-error: "End Class" with no class definition active
Static Class B1 ' expect-error: the 'Static' attribute is not allowed
End Class
Protected Class B2 ' expect-error: the 'Protected' attribute is not allowed
End Class
Public Private Class B3 ' expect-error: 'Public' and 'Private' cannot both be specified
End Class
Class ' expect-error: expected identifier following 'Class'
Class C1 x ' expect-error: expected end-of-line, attribute list, Extends or Includes following identifier
Class C2 Extends ' expect-error: expected base class name following Extends
Class C3 Extends A1 x ' expect-error: unexpected extra characters following base class name
Class C4 Extends A1 Includes ' expect-error: expected mixin class name list following Includes
Class C5 Includes ' expect-error: expected mixin class name list following Includes
Class C6 Attribute ' expect-error: expected left parenthesis following keyword Attribute
End Class
Class C7 Attribute( ' expect-error: expected attribute list following keyword Attribute(
End Class
Class C8 Attribute(Cpp Cpp) ' expect-error: expected comma or right parenthesis following attribute
Class C9 Attribute(Cpp, ) ' expect-error: expected attribute name following comma
Class D1 Attribute(Bogus) ' expect-error: unrecognized attribute "Bogus"
End Class x ' expect-error: expected end-of-line following 'End Class'
End Class
Namespace ' expect-error: expected 'identifier' following 'Namespace'
Namespace N1 x ' expect-error: expected end-of-line following 'identifier'
End Namespace x ' expect-error: expected end-of-line following 'End Namespace'
Public Sub Main()
    Public Dim1 As Byte ' expect-error: keyword 'Public' is invalid within a subroutine or function, use Dim instead
    Private Dim2 As Byte ' expect-error: keyword 'Private' is invalid within a subroutine or function, use Dim instead
    Protected Dim3 As Byte ' expect-error: keyword 'Protected' is invalid within a subroutine or function, use Dim instead
    Abstract Dim4 As Byte ' expect-error: keyword 'Abstract' is invalid within a subroutine or function, use Dim instead
    Public Structure S1 ' expect-error: keyword 'Public' is invalid within a subroutine or function
        Dim a As Byte
    End Structure
    Private Enum E1 ' expect-error: keyword 'Private' is invalid within a subroutine or function
        One
    End Enum
    Protected Union U1 ' expect-error: keyword 'Protected' is invalid within a subroutine or function
        Dim b As Byte
    End Union
    Abstract Type T1 ' expect-error: keyword 'Abstract' is invalid within a subroutine or function
        c As Byte
    End Type
    Public 5 ' expect-error: keyword 'Public' is invalid within a subroutine or function
    Class K ' expect-error: a class cannot be defined within a subroutine or function
    End Class ' expect-error: a class cannot be defined within a subroutine or function
    Namespace K2 ' expect-error: a namespace cannot be defined within a subroutine or function
    End Namespace ' expect-error: a namespace cannot be defined within a subroutine or function
    Static ' expect-error: expected variable name following 'Static'
End Sub
