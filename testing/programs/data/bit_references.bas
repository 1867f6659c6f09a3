' A Bit or Nibble passed by reference is the byte that holds it, its value in the low bits:
' a module-level Bit (which leaves the packing for a byte of its own), a byte-aligned
' element of a Bit or Nibble array, and a parameter passed on again. What the callee
' writes is read back through a word laid over the array. One more and one less wrap
' inside the parameter's bits.
Option Explicit

Public one As Bit
Public nibs(0 To 3) As Nibble
Public nibWord As UnsignedInteger Alias nibs(0)

Sub Flip(ByRef b As Bit)
    Debug.Print CStr(b);
    b = b Xor 1
End Sub

Sub FlipTwice(ByRef b As Bit)
    Call Flip(b)
    Call Flip(b)
    Call Flip(b)
End Sub

Sub Bump(ByRef n As Nibble)
    n = n + 1
End Sub

Sub Drop(ByRef n As Nibble)
    n = n - 1
End Sub

Sub AddThree(ByRef n As Nibble)
    n = 3 + n
End Sub

Sub StepBit(ByRef b As Bit)
    b = b + 1
End Sub

Public Sub Main()
    Dim before As Byte, lb(1 To 16) As Bit, after As Byte
    Dim lbWord As UnsignedInteger Alias lb(1)
    before = 11
    after = 22
    lbWord = 0
    Call Flip(one)
    Call Flip(one)
    Call Flip(one)
    Debug.Print " "; CStr(one) ' expect-console: 010 1
    lb(16) = 1
    Call Flip(lb(9))
    Call Flip(lb(1))
    Debug.Print " "; CStr(lbWord); " "; CStr(lb(9)); CStr(lb(1)) ' expect-console: 00 33025 11
    Call FlipTwice(lb(9))
    Debug.Print " "; CStr(lbWord); " "; CStr(before); " "; CStr(after) ' expect-console: 101 32769 11 22
    nibs(1) = 7
    nibs(2) = 14
    Call Bump(nibs(2))
    Call Bump(nibs(0))
    Debug.Print CStr(nibWord); " "; CStr(nibs(2)) ' expect-console: 3953 15
    nibs(3) = 5
    Call Bump(nibs(2))
    Debug.Print CStr(nibWord); " "; CStr(nibs(2)); CStr(nibs(3)) ' expect-console: 20593 05
    nibs(0) = 0
    Call Drop(nibs(0))
    Debug.Print CStr(nibWord); " "; CStr(nibs(0)); CStr(nibs(1)) ' expect-console: 20607 157
    nibs(2) = 14
    Call AddThree(nibs(2))
    Debug.Print CStr(nibWord); " "; CStr(nibs(2)) ' expect-console: 20863 1
    lbWord = 0
    lb(9) = 1
    lb(10) = 1
    Call StepBit(lb(9))
    Debug.Print CStr(lbWord); " "; CStr(lb(9)); CStr(lb(10)) ' expect-console: 512 01
End Sub
