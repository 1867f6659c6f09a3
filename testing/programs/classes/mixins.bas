' vandrel: --objects --no-code --error-limit=1000
' Conflicts between included classes, the base class and the including class, and the
' abstract methods a derived class leaves out (one message lists them all).
Class HasX
    Public x As Integer
End Class
Class HasXSub
    Public Sub x()
    End Sub
End Class
Class WorkerA
    Dim a As Integer
    Public Sub Work()
    End Sub
End Class
Class WorkerB
    Dim b As Integer
    Public Sub Work()
    End Sub
End Class
Class BaseWorker
    Dim c As Integer
    Public Sub Work()
    End Sub
End Class
Class KindClash Includes HasX, HasXSub ' expect-error: member "x" of mixin class "HasX" conflicts with a member of mixin class "HasXSub"
    Dim k As Integer
End Class
Class TwoWorkers Includes WorkerA, WorkerB ' expect-error: method with signature "Work()" of mixin class "WorkerB" conflicts with mixin class "WorkerA"
    Dim k As Integer
End Class
Class BaseClash Extends BaseWorker Includes WorkerA ' expect-error: method with signature "Work()" of mixin class "WorkerA" conflicts with method of base class "BaseWorker"
    Dim k As Integer
End Class
Class StaticClash Includes WorkerA ' expect-error: method with signature "Work()" of mixin class "WorkerA" conflicts with method of including class "StaticClash"
    Dim k As Integer
    Public Static Sub Work()
    End Sub
End Class
Class Override Includes WorkerA
    Dim k As Integer
    Public Sub Work()
    End Sub
End Class
Class OwnX Includes HasX ' expect-error: member "x" of mixin class "HasX" conflicts with member of including class "OwnX"
    Dim x As Integer
End Class
Class PublicX
    Public x As Integer
End Class
Class PrivateX
    Private x As Integer
End Class
Class BaseX Extends PublicX Includes HasX ' expect-error: member "x" of mixin class "HasX" conflicts with member of base class "PublicX"
    Dim k As Integer
End Class
Class QuietX Extends PrivateX Includes HasX
    Dim k As Integer
End Class
Class Shape
    Dim id As Integer
    Public Abstract Function Area() As Integer
    End Function
    Public Abstract Sub Draw()
    End Sub
End Class
Class Blob Extends Shape ' expect-error: class "Blob" must provide methods with the following signatures:
    Dim b As Integer
End Class
Class Dot Extends Shape ' expect-error: class "Dot" must provide a method with the following signature:
    Dim d As Integer
    Public Sub Draw()
    End Sub
End Class
Public Sub Main()
End Sub
