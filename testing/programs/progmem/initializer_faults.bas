' vandrel: --no-code --error-limit=1000
' The faults of Program Memory initializers: each problem of the text of an embedded list
' or a data file is said with its file, line and column, and the item has no data.
Option Explicit

Const Word As String = "w"
Const Small As Byte = 3
Dim plain As Integer
Dim row(1 To 4) As Byte

Dim signsOnly As ByteVectorData({ 1, +- ' a sign with nothing after it
}) ' expect-warning: file "{dir}/initializer_faults.bas", line 11, column 41: expected a value preceding comment ' expect-error: expected Program Memory item, file "{dir}/initializer_faults.bas", line 11, column 41
Dim afterBreak As ByteVectorData({ 1 _ 2 }) ' expect-error: expected Program Memory item, file "{dir}/initializer_faults.bas", line 13, column 40
Dim wrongType As IntegerVectorData({ Word }) ' expect-error: file "{dir}/initializer_faults.bas", line 14, column 38: type mismatch, constant "Word"
Dim constAddress As IntegerVectorData({ @Small }) ' expect-error: file "{dir}/initializer_faults.bas", line 15, column 41: invalid use of the "address of" operator with a constant "Small"
Dim narrowAddress As ByteVectorData({ @Main }) ' expect-error: file "{dir}/initializer_faults.bas", line 16, column 39: type size mismatch, symbol "Main"
Dim noSuchName As ByteVectorData({ 1, nothing }) ' expect-error: file "{dir}/initializer_faults.bas", line 17, column 39: use of undefined constant "nothing"
Dim notConstant As IntegerVectorData({ plain }) ' expect-error: file "{dir}/initializer_faults.bas", line 18, column 40: identifier "plain" is not a constant
Dim indexedScalar As IntegerVectorData({ @plain(1) }) ' expect-error: illegal indexing of non-array "plain"
Dim indexedRoutine As IntegerVectorData({ @Main(1) }) ' expect-error: index list can only be used with array type, file "{dir}/initializer_faults.bas", line 20, column 48
Dim indexedByVariable As IntegerVectorData({ @row(plain) }) ' expect-error: index list must contain only constant expressions, file "{dir}/initializer_faults.bas", line 21, column 50
Dim indexedPartly As IntegerVectorData({ @row(plain, 1) }) ' expect-error: index list must contain only constant expressions, file "{dir}/initializer_faults.bas", line 22, column 46
Dim indexedWell As IntegerVectorData({ @row(3), @row(1 + 1) })
Dim openQuote As ByteVectorData({ "abc }) ' expect-error: missing closing quote, file "{dir}/initializer_faults.bas", line 24, column 35
Dim notText As StringVectorData({ ( }) ' expect-error: expected quoted string, file "{dir}/initializer_faults.bas", line 25, column 35
Dim shortRow As IntegerTableData({
    1, 2, 3
    4, 5
}) ' expect-error: file "{dir}/initializer_faults.bas", line 28, has 2 entries, expected 3
Dim noData As ByteVectorData({ ' only a comment }) ' expect-error: initializer for Program Memory item "noData" contains no data
Dim rawInline As ByteVectorData({ 1 }) Attribute(Raw) ' expect-warning: the "raw" attribute has no effect with in-line initializers
Dim badFile As ByteVectorData("data/bad_row.txt") ' expect-error: file "{dir}/data/bad_row.txt", line 2, column 3: use of undefined constant "x"
Dim lostFile As ByteVectorData("data/none.txt") ' expect-error: can't locate Program Memory initialization file "data/none.txt"
Dim noSource As ByteVectorData ' expect-error: Program Memory item "noSource" has no initialization
Dim oddRaw As IntegerVectorData("data/seven.bin") Attribute(Raw) ' expect-error: the size of the raw data file must be an integral multiple of the data element size
Dim rawTable As IntegerTableData("data/six_words.bin") Attribute(Raw) ' expect-error: the dimensions must be given for a raw data table
Dim rawCube(1 To 1, 1 To 2, 1 To 3) As IntegerTableData("data/six_words.bin") Attribute(Raw) ' expect-error: initialized Program Memory data items are limited to two dimensions
Dim rawBase(0 To 5) As IntegerVectorData("data/six_words.bin") Attribute(Raw) ' expect-error: the low bound of initialized Program Memory array dimensions must be 1
Dim rawSize(1 To 4) As IntegerVectorData("data/six_words.bin") Attribute(Raw) ' expect-error: the size of the raw data file does not match the specified dimensions
Dim rawFits(1 To 2, 1 To 3) As IntegerTableData("data/six_words.bin") Attribute(Raw)

Public Sub Main()
End Sub
