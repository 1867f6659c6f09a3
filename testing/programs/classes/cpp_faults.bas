' vandrel: --objects --target-device=ATmega328P --code-type=cpp --no-code --error-limit=1000
' Classes of the C++ kind: no included classes, and a base of the same kind; an abstract
' class has no objects of its own.
Class Plain
    Dim p As Integer
End Class
Class Native Attribute(Cpp)
    Dim n As Integer
End Class
Class Mixed Attribute(Cpp) Includes Plain ' expect-error: a C++ class cannot have mixins
    Dim m As Integer
End Class
Class OnPlain Attribute(Cpp) Extends Plain ' expect-error: Class "OnPlain" cannot have the 'C++' attribute unless its base class does as well
    Dim o As Integer
End Class
Class OnNative Extends Native
    Dim k As Integer
End Class
Abstract Class Vague
    Dim v As Integer
End Class
Public Sub Main()
    Dim v As Vague ' expect-error: "v", cannot instantiate object of abstract class "Vague"
End Sub
