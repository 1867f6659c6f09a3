' A Bit or Nibble passed by reference is the byte that holds it, its value in the low bits:
' a module-level Bit (which leaves the packing for a byte of its own), a byte-aligned
' element of a Bit or Nibble array, and a parameter passed on again. What the callee
' writes is read back through a word laid over the array.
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
End Sub
