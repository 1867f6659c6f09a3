' Open (new, TQ): every line below reads the uninitialised i twice and is warned about
' once, 25 warnings in all, yet the TQ build stops with "Error limit reached, stopping
' compilation." and runs nothing: the diagnostics list stores each warning again for each
' read and each code generation pass (80 stored messages for 20 such lines on TQ, 60 in a
' native build, where this program builds and prints 0), and the limit (100) counts the
' stored repeats that printing leaves out. Reduced by hand from seed 8200239 of the
' whole-program campaign (a generated program with 49 warnings printed that stopped on
' TQ alone). The mend is either storing no repeat of a message already held, or counting
' only the messages that print; the limit's count covers messages of all kinds.
Option Explicit
Public g As Integer
Public ga(1 To 6) As Integer

Public Sub Main()
    Dim i As Integer
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    If ga(CByte(i)) < i Then g = g + 1 ' expect-warning(2): possible use of uninitialized variable "i"
    Debug.Print CStr(g) ' expect-console: 0
End Sub
