' vandrel: --objects --no-code --error-limit=1000
' The checks of a class: its base, its included classes, its attributes, its abstract
' methods and its constructors; each fault is reported at the class's line and the rest goes on.
Class Empty ' expect-error: Class "Empty" contains no members
End Class
Class Orphan Extends Missing ' expect-error: undefined base class "Missing"
    Dim a As Integer
End Class
Public Const NotAClass As Integer = 3
Class Odd Extends NotAClass ' expect-error: "NotAClass" is not a known class
    Dim a As Integer
End Class
Class Loop1 Extends Loop2 ' expect-error: base class "Loop2" would result in a recursive class definition
    Dim a As Integer
End Class
Class Loop2 Extends Loop1
    Dim b As Integer
End Class
Class Part
    Dim p As Integer
    Public Sub Work()
    End Sub
End Class
Class Other
    Dim o As Integer
End Class
Class Whole Extends Part
    Dim w As Integer
End Class
Final Class Sealed
    Dim s As Integer
End Class
Class Unsealed Extends Sealed ' expect-error: Class "Sealed" cannot be extended because it has the 'Final' attribute
    Dim u As Integer
End Class
Abstract Final Class Both ' expect-error: Class "Both" cannot have both the 'Abstract' and 'Final' attributes
    Dim b As Integer
End Class
Class Inc1 Includes Nowhere ' expect-error: attempt to include undefined class "Nowhere"
    Dim a As Integer
End Class
Class Inc2 Includes NotAClass ' expect-error: "NotAClass" is not a known class
    Dim a As Integer
End Class
Class Inc3 Includes Whole, Part ' expect-error: the class "Part" is included more than once
    Dim a As Integer
End Class
Class Mixed Includes Other
    Dim m As Integer
End Class
Class Inc6 Includes Mixed, Other ' expect-error: including class "Other" conflicts with earlier inclusion of "Mixed"
    Dim a As Integer
End Class
Class Inc7 Includes Inc7 ' expect-error: including class "Inc7" would result in a recursive class definition
    Dim a As Integer
End Class
Class Inc4 Extends Part Includes Part ' expect-error: invalid attempt to include the base class "Part"
    Dim a As Integer
End Class
Class Inc5 Extends Whole Includes Part ' expect-error: invalid attempt to include a parent or component of the base class "Whole"
    Dim a As Integer
End Class
Class Ctors ' expect-error: the constructor defined at line 67 is indistinguishable from the default constructor defined at line 65
    Dim a As Integer
    Public Sub _Create()
    End Sub
    Public Sub _Create(ByVal n As Integer = 1)
    End Sub
End Class
Class Plain Attribute(Cpp) ' expect-error: Class "Plain" cannot have the 'CPP' attribute unless C++ code type is specified
    Dim a As Integer
End Class
Class Outline
    Public Abstract Function Area() As Integer
    End Function
End Class
Class Filled Extends Outline
    Public Function Area() As Integer
        Area = 1
    End Function
End Class
Class Sketch
    Public Abstract Sub Draw()
    End Sub
End Class
Public Sub Main()
    Dim o As Outline ' expect-error: "o", cannot instantiate object of abstract class "Outline"
    Dim s As Sketch ' expect-error: "s", cannot instantiate object of abstract class "Sketch"
    Dim f As Filled
    Debug.Print CStr(o.Area()); CStr(f.Area())
End Sub
