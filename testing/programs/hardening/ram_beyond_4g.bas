' The size of an array of 4 GiB does not wrap to a small one: it fills the RAM as any
' array too large for it does.
' expect-error@0: statically allocated variables consume all available RAM, see 'Option HeapSize'
Dim a(0 To 1073741823) As Long
Dim b As Byte
Dim c(0 To 1073741823, 0 To 3) As Long

Sub Main()
    a(1) = 1
    b = 2
    c(1, 1) = 3
    Debug.Print CStr(a(1)); CStr(b); CStr(c(1, 1))
End Sub
