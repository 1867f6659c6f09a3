' Narrowing conversions on values known only at run time, at the bounds of each target,
' one past them and below zero: CByte gives 255 for anything above 255 compared unsigned
' (so for every negative value), the others keep the low bits. A value whose bounds the
' compiler knows (a shift to the right by a constant, a mask) converts the same way.
Option Explicit

Private i(0 To 5) As Integer, u(0 To 2) As UnsignedInteger
Private l(0 To 6) As Long, q(0 To 3) As UnsignedLong

' The values come from another procedure, so that the conversions are not folded.
Private Sub SetUp()
    i(0) = 255
    i(1) = 256
    i(2) = 0
    i(3) = -1
    i(4) = -32768
    i(5) = 32767
    u(0) = 255
    u(1) = 256
    u(2) = 65535
    l(0) = 255
    l(1) = 256
    l(2) = -1
    l(3) = 2147483647
    l(4) = -2147483647 - 1
    l(5) = &H100FF
    l(6) = 32768
    q(0) = 255
    q(1) = 256
    q(2) = &HFFFFFFFF
    q(3) = &H10001
End Sub

Public Sub Main()
    Dim k As Integer, line As String
    Call SetUp()
    line = CStr(CByte(i(0)))
    For k = 1 To 5
        line = line & " " & CStr(CByte(i(k)))
    Next
    Debug.Print line ' expect-console: 255 255 0 255 255 255
    Debug.Print CStr(CByte(u(0))); " "; CStr(CByte(u(1))); " "; CStr(CByte(u(2))) ' expect-console: 255 255 255
    line = CStr(CByte(l(0)))
    For k = 1 To 6
        line = line & " " & CStr(CByte(l(k)))
    Next
    Debug.Print line ' expect-console: 255 255 255 255 255 255 255
    Debug.Print CStr(CByte(q(0))); " "; CStr(CByte(q(1))); " "; CStr(CByte(q(2))); " "; CStr(CByte(q(3))) ' expect-console: 255 255 255 255
    ' Known bounds: a shift of a negative Integer or Long stays negative, a mask does not.
    Debug.Print CStr(CByte(Shr(i(4), 13))); " "; CStr(CByte(Shr(i(5), 13))); " "; CStr(CByte(Shr(i(3), 13))) ' expect-console: 255 3 255
    Debug.Print CStr(CByte(i(3) And 15)); " "; CStr(CByte(i(4) And &H1FF)); " "; CStr(CByte(i(3) And &H1FF)) ' expect-console: 15 0 255
    Debug.Print CStr(CByte(Shr(u(2), 8))); " "; CStr(CByte(Shr(u(2), 7))); " "; CStr(CByte(Shr(u(1), 1))) ' expect-console: 255 255 128
    Debug.Print CStr(CByte(Shr(l(2), 24))); " "; CStr(CByte(Shr(l(3), 24))); " "; CStr(CByte(Shr(l(5), 8))) ' expect-console: 255 127 255
    Debug.Print CStr(CByte(l(2) And &HFF)); " "; CStr(CByte(Shr(q(2), 24))); " "; CStr(CByte(Shr(q(2), 23))) ' expect-console: 255 255 255
    ' The other narrowing pairs keep the low bits.
    Debug.Print CStr(CInt(l(6))); " "; CStr(CInt(l(2))); " "; CStr(CInt(l(5))); " "; CStr(CInt(u(2))); " "; CStr(CInt(q(2))) ' expect-console: -32768 -1 255 -1 -1
    Debug.Print CStr(CuInt(i(3))); " "; CStr(CuInt(l(2))); " "; CStr(CuInt(l(6))); " "; CStr(CuInt(q(3))) ' expect-console: 65535 65535 32768 1
    Debug.Print CStr(CLng(q(2))); " "; CStr(CuLng(l(2))); " "; CStr(CuLng(l(4))) ' expect-console: -1 4294967295 2147483648
End Sub
