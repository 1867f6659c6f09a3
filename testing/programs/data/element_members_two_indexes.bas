' vandrel: --objects
' Members of two elements of one array of structures or objects, read through different
' index variables in one expression, are each read through their own index; so are two
' elements of an array member of an element.
Option Explicit

Structure Cell
    Dim ki As Integer
    Dim kf As Single
    Dim row(1 To 2) As Byte
End Structure

Class Item
    Public mi As Integer
    Public mf As Single
End Class

Function Pick(ByVal v As Integer) As Integer
    Pick = v
End Function

Sub Main()
    Dim cells(1 To 3) As Cell
    Dim items(1 To 3) As Item
    Dim i As Integer, j As Integer, k As Integer, x As Integer, f As Single
    i = Pick(3) : j = Pick(1) : k = Pick(2)
    cells(3).ki = 3 : cells(1).ki = -7 : cells(3).kf = 1.5 : cells(1).kf = -4.25
    cells(3).row(2) = 20 : cells(3).row(1) = 10
    items(3).mi = 30 : items(1).mi = -70 : items(3).mf = 2.5 : items(1).mf = 0.25
    x = cells(i).ki + cells(j).ki
    f = cells(i).kf + cells(j).kf
    Debug.Print CStr(x); " "; CStr(f)          ' expect-console: -4 -2.75
    x = items(i).mi + items(j).mi
    f = items(i).mf - items(j).mf
    Debug.Print CStr(x); " "; CStr(f)          ' expect-console: -40 2.25
    Debug.Print CStr(cells(i).ki - cells(j).ki); " "; CStr(items(j).mi - items(i).mi) ' expect-console: 10 -100
    If cells(i).ki > cells(j).ki And items(i).mi <> items(j).mi Then Debug.Print "differ" ' expect-console: differ
    Debug.Print CStr(cells(i).row(j) + cells(i).row(k)) ' expect-console: 30
End Sub
