' Program Memory tables of numbers read at constant and at computed indexes, one of them
' of two dimensions (its first index varies fastest).
Option Explicit

Private bytes As ByteVectorData({ 1, 2, &H10, 255 })
Private words As IntegerVectorData({ -300, 32767, 1000, -7 })
Private longs As LongVectorData({ 100000, -2, 70000 })
Private grid As IntegerTableData({
    1, 2, 3
    4, 5, 6
})
Private reals As SingleVectorData({ 1.5, -22.5, 3 })

Public Sub Main()
    Dim i As Integer, j As Integer, sum As Long, total As Single
    Debug.Print CStr(words(1)); " "; CStr(words(4)) ' expect-console: -300 -7
    sum = 0
    For i = 1 To 4
        sum = sum + CLng(bytes(i)) * 1000 + CLng(words(i))
    Next
    Debug.Print CStr(sum) ' expect-console: 307460
    sum = 0
    For i = 1 To 3
        sum = sum + longs(i)
    Next
    Debug.Print CStr(sum) ' expect-console: 169998
    sum = 0
    For i = 1 To 3
        For j = 1 To 2
            sum = sum * 10 + CLng(grid(i, j))
        Next
    Next
    Debug.Print CStr(sum) ' expect-console: 142536
    total = 0.0
    For i = 1 To 3
        total = total + reals(i)
    Next
    Debug.Print CStr(total) ' expect-console: -18.0
End Sub
