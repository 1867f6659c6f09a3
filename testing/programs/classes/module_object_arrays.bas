' vandrel: --objects
' Arrays of objects declared in a module are built by the start-up code, before Main: each
' element gets its constructor, and an object member of each element gets its own.
Option Explicit

Class Counter
    Public n As Byte
    Public Sub _Create()
        n = 3
    End Sub
    Public Sub Bump()
        n = n + 1
    End Sub
End Class

Class Holder
    Public tag As Byte
    Public inner As Counter
End Class

Public counters(1 To 3) As Counter
Private holders(0 To 1) As Holder

Public Sub Main()
    Call counters(2).Bump()
    Debug.Print CStr(counters(1).n); CStr(counters(2).n); CStr(counters(3).n) ' expect-console: 343
    Call holders(1).inner.Bump()
    Debug.Print CStr(holders(0).inner.n); CStr(holders(1).inner.n); CStr(holders(1).tag) ' expect-console: 340
End Sub
