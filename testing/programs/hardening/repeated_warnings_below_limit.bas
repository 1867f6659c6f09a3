' Each line reads the uninitialised i twice and is warned about once: 25 warnings, well
' below the message limit of 100. The passes that look at a statement more than once report
' its warning again; the diagnostics list holds a repeat once, so the repeats neither print
' nor count towards the limit (the TQ build used to stop with "Error limit reached").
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
