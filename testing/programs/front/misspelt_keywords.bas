' Misspelt keywords are read as names: a statement as a call whose line goes on, a program
' element as no element. The message then asks after the keyword spelt nearest, if any is.
Public Sub Main()
    Dim i As Integer
    Fro i = 1 To 3 ' expect-error: expected end-of-line following parameter list (is "Fro" a misspelt For?)
    Iff i = 3 Then i = 4 ' expect-error: expected end-of-line following parameter list (is "Iff" a misspelt If?)
    Dimm j As Integer ' expect-error: expected end-of-line following parameter list (is "Dimm" a misspelt Dim?)
    Worker i, 2 3 ' expect-error: expected end-of-line following parameter list
End Sub
Functon Twice(ByVal n As Integer) As Integer ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum (is "Functon" a misspelt Function?)
