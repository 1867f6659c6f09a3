' Tables and vectors whose values come from data files beside the module: text files
' (found relative to the module) and raw binary files with and without dimensions.
Option Explicit

Dim readings As IntegerTableData("data/readings.txt")
Dim names As StringVectorData("data/names.txt")
Dim words As IntegerVectorData("data/six_words.bin") Attribute(Raw)
Dim pairs(1 To 2, 1 To 3) As IntegerTableData("data/six_words.bin") Attribute(Raw)
Dim octets As ByteVectorData("data/seven.bin") Attribute(Raw)

Public Sub Main()
    Dim i As Integer, j As Integer, total As Integer
    If readings(1, 1) = 16 And readings(2, 1) = 32 And readings(3, 1) = 30 Then
        Debug.Print "hexadecimal ok" ' expect-console: hexadecimal ok
    End If
    total = 0
    For j = 1 To 3
        For i = 1 To 3
            total = total + readings(i, j)
        Next
    Next
    If total = 672 Then Debug.Print "rows ok" ' expect-console: rows ok
    For i = 1 To 4
        Debug.Print names(i); ' expect-console: north east south west
        If i < 4 Then Debug.Print " ";
    Next
    Debug.Print
    total = 0
    For i = 1 To 6
        total = total + words(i)
    Next
    If total = 21 Then Debug.Print "raw vector ok" ' expect-console: raw vector ok
    If pairs(1, 1) = 1 And pairs(2, 1) = 2 And pairs(1, 2) = 3 And pairs(2, 3) = 6 Then
        Debug.Print "raw table ok" ' expect-console: raw table ok
    End If
    i = 7
    If octets(1) = 1 And octets(i) = 7 Then Debug.Print "raw bytes ok" ' expect-console: raw bytes ok
End Sub
