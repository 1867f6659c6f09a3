' Strings in program memory: a String item reads empty until written, keeps what is written
' to it (each element of an array its own text, the item after it left alone); String
' tables read at constant and computed indexes, as values of expressions and into variables.
Option Explicit

Private greeting As ProgMem BoundedString(12)
Private short As ProgMem String
Private names(1 To 3) As ProgMem BoundedString(5)
Private after As ProgMem Integer
Private words As StringVectorData({ "zero", "one", "a longer text" })
Private grid As StringTableData({
    "a1", "b1", "c1"
    "a2", "b2", "c2"
})

' The items are written in a procedure of their own, so that Main reads them back.
Private Sub Store(ByVal text As String)
    Dim i As Integer
    greeting = text
    short = "ok"
    after = 1234
    For i = 1 To 3
        names(i) = words(i Mod 2 + 1) & CStr(i)
    Next
End Sub

Public Sub Main()
    Dim i As Integer, j As Integer, s As String, joined As String
    Debug.Print "["; greeting; "]["; short; "]" ' expect-console: [][]
    Call Store("hello, world")
    Debug.Print greeting; "|"; short; "|"; CStr(after) ' expect-console: hello, world|ok|1234
    For i = 1 To 3
        Debug.Print names(i); " "; ' expect-console: one1 zero2 one3 |
    Next
    Debug.Print "|"
    Debug.Print words(3) ' expect-console: a longer text
    joined = ""
    For i = 3 To 1 Step -1
        joined = joined & words(i) & "/"
    Next
    Debug.Print joined ' expect-console: a longer text/one/zero/
    ' The first index varies fastest.
    For j = 1 To 2
        For i = 1 To 3
            s = grid(i, j)
            Debug.Print s; ' expect-console: a1b1c1a2b2c2
        Next
    Next
    Debug.Print
    i = 2
    If words(i) = "one" And grid(i + 1, i) = "c2" Then Debug.Print "compare ok" ' expect-console: compare ok
    Debug.Print CStr(Len(words(i + 1))) ' expect-console: 13
End Sub
