' A value stored, then assigned to its own variable, then passed by reference: the
' self-assignment is dropped and takes over the stored value's version, but the call by
' reference is no read that keeps the first store alive, so both back ends drop the store
' of 13 and the Sub finds what the variable held before (0). Every value type does it;
' Bit and Nibble variables too.
' Expected console output:
'     14
' Both back ends print 1.
Option Explicit

Private Sub R(ByRef p As Byte)
    p = p + 1
End Sub

Public Sub Main()
    Dim a As Byte
    a = 13
    a = a
    Call R(a)
    Debug.Print CStr(a)
End Sub
