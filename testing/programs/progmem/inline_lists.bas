' Tables and vectors with their values written in the module: numbers in every form,
' signs, named constants, addresses, comments and rows; read at constant and computed
' indexes, and written where the item allows it; a procedure's own table too.
Option Explicit

Const Thousand As Integer = 1000
Const Greeting As String = "hi"

Dim counter As Integer
Dim row(1 To 4) As Byte
Dim bytes As ByteVectorData({ 1, 2, &H10, &B1_0, -1 })
Dim words As IntegerVectorData({ -300, 0x7FFF, Thousand, - - 5 ' the two signs cancel
    +-+ 7, ' a row of its own in a vector is just more values
})
Dim grid As LongTableData({
    ' the first row
    100000, -2, 3

    4 5 6 ' blanks separate values too
    7, 8, 9 _
})
Dim reals As SingleVectorData({ 1.5, -2.25e1, 3 })
Dim texts As StringVectorData({ "AB" + 33, "C""D", Greeting + " there", "" })
Dim addresses As IntegerVectorData({ @counter, @row(3), counter.DataAddress })
Dim routines As LongVectorData({ @Main, Main.CodeAddress })
Dim counted As Integer Based addresses(1)
Dim element As Byte Based addresses(2)
Dim third As Byte Based row(3).DataAddress
Dim changing As ByteVectorDataRW({ 10, 20, 30 })
Dim plain As ProgMem Integer

' The plain item is written in a procedure of its own, so that Main reads it back.
Private Sub Store()
    plain = -1234
End Sub

Public Sub Main()
    Dim i As Integer, mix As Byte
    Dim local As ByteVectorData({ 4, 5 })
    If bytes(1) = 1 And bytes(2) = 2 And bytes(3) = 16 And bytes(4) = 2 And bytes(5) = 255 Then
        Debug.Print "bytes ok" ' expect-console: bytes ok
    End If
    mix = 0
    For i = 1 To 5
        mix = mix Xor bytes(i)
    Next
    If mix = &HEE Then Debug.Print "computed index ok" ' expect-console: computed index ok
    If words(1) = -300 And words(2) = 32767 And words(3) = 1000 And words(4) = 5 And words(5) = -7 Then
        Debug.Print "signs ok" ' expect-console: signs ok
    End If
    If grid(1, 1) = 100000 And grid(2, 1) = -2 And grid(3, 3) = 9 And grid(1, 2) = 4 Then
        Debug.Print "rows ok" ' expect-console: rows ok
    End If
    If reals(1) = 1.5 And reals(2) = -22.5 And reals(3) = 3.0 Then Debug.Print "reals ok" ' expect-console: reals ok
    Debug.Print texts(1); "|"; texts(2); "|"; texts(3); "|"; texts(4); "|" ' expect-console: AB!|C"D|hi there||
    i = 3
    Debug.Print texts(i) ' expect-console: hi there
    counter = 1234
    row(3) = 56
    If counted = 1234 And addresses(3) = addresses(1) Then Debug.Print "variable address ok" ' expect-console: variable address ok
    If element = 56 And third = 56 Then Debug.Print "element address ok" ' expect-console: element address ok
    If routines(1) <> 0 And routines(2) = routines(1) Then Debug.Print "routine address ok" ' expect-console: routine address ok
    changing(2) = 99
    If changing(1) = 10 And changing(2) = 99 Then Debug.Print "write ok" ' expect-console: write ok
    i = 2
    If local(i) = 5 And local(1) = 4 Then Debug.Print "local ok" ' expect-console: local ok
    Call Store()
    If plain = -1234 Then Debug.Print "plain ok" ' expect-console: plain ok
End Sub
