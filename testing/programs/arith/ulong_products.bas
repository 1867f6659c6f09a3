' UnsignedLong products whose exact value needs more than 64 bits keep their low 32 bits.
Option Explicit

Public Sub Main()
    Dim a As UnsignedLong, b As UnsignedLong
    a = 4000000000
    b = 3000000000
    Debug.Print CStr(a * b) ' expect-console: 3635412992
    Debug.Print CStr(a * a) ' expect-console: 1983905792
End Sub
