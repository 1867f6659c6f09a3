' vandrel: --objects --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (new, native; a sibling of method_argument_unwritten_variable.bas): a method call
' on a local object, inside an If whose later ElseIf is the constant True, in a Do of a
' Function, stops the native build with "Internal Error: no means to generate code for
' expression" at the call; the TQVM build is right. Reduced from seed 100176 (block by
' block; not smaller yet).
Option Explicit
Class C4
    Public m5 As Byte
    Public m6 As Integer
    Public m7 As Integer
    Public ma8(1 To 3) As Integer
    Public Sub SetAt(ByVal k As Byte, ByVal x As Integer)
    End Sub
End Class

Public o9 As C4
Public oa10(1 To 2) As C4
Private Function F20(ByVal a21 As Byte, ByVal a22 As String, ByVal a23 As String) As Integer
    Dim lr26 As C4
    Dim i28 As Integer
    Do
        If ((o9.ma8(1) <> (-5)) And (o9.ma8(((CByte(lr26.m6) Mod 3) + 1)) <> 1)) Then
            Call lr26.SetAt(((a21 Mod 3) + 1), (-7))
        ElseIf (CSng(lr26.ma8(2)) = CSng(o9.ma8(3))) Then
        ElseIf True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        Else
        End If
    Loop Until ((i28 >= 3) Or ((Not (i28 > 8)) Or (lr26.m6 < 12))) ' expect-warning(2): possible use of uninitialized variable "i28"
End Function ' expect-warning(2): "F20", not all paths set the return value

Public Sub Main()
    Dim i39 As Integer
    Dim i42 As Integer
    Dim v43 As Integer
    For i42 = 7 To 4 Step (-1)
        v43 = F20(oa10(((i39 Mod 2) + 1)).m5, "", "zAb") ' expect-warning(2): possible use of uninitialized variable "i39"
    Next
End Sub
