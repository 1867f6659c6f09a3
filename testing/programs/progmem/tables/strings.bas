' String tables of a program: embedded and from a file, read at constant and computed
' indexes; the programs that include this module print what it shows.
Option Explicit

Const Bang As String = "!"

Dim words As StringVectorData({ "one", "", "three", "a longer text" })
Dim grid As StringTableData({
    "a1", "b1"
    "a2", "b2"
})
Dim built As StringVectorData({ "x" + Bang, 65 + 66, Bang })
Dim names As StringVectorData("../data/names.txt")

Public Sub ShowTables()
    Dim i As Integer, s As String
    Debug.Print words(1); "|"; words(2); "|"; words(3); "|"; words(4)
    i = 2
    Debug.Print "["; words(i); "]["; words(i + 1); "]["; words(i + 2); "]"
    Debug.Print grid(1, 1); grid(2, 1); grid(1, 2); grid(2, 2)
    i = 2
    Debug.Print grid(i, 1); grid(1, i)
    Debug.Print built(1); built(2); built(3)
    s = words(4)
    If s = "a longer text" And words(2) = "" Then Debug.Print "compare ok"
    i = 3
    Debug.Print names(i); " "; names(1)
End Sub
