' vandrel: --no-code --error-limit=1000
' Program Memory data: every table and vector type, with its data in a file, embedded
' or none, and the rules on how such items are declared. The data of a table that is
' left open runs to the end of the file.
Dim v0 As ByteVectorData
Dim v1 As ByteVectorDataRW
Dim v2 As IntegerVectorData
Dim v3 As IntegerVectorDataRW
Dim v4 As LongVectorData
Dim v5 As LongVectorDataRW
Dim v6 As SingleVectorData
Dim v7 As SingleVectorDataRW
Dim v8 As StringVectorData
Dim v9 As ByteTableData
Dim v10 As ByteTableDataRW
Dim v11 As IntegerTableData
Dim v12 As IntegerTableDataRW
Dim v13 As LongTableData
Dim v14 As LongTableDataRW
Dim v15 As SingleTableData
Dim v16 As SingleTableDataRW
Dim v17 As StringTableData
Dim fromFile As ByteVectorData("data.txt")
Dim embedded As IntegerTableData({
    1, 2, 3
})
Dim fresh As New ByteTableData
Dim freshFile As New ByteTableData("data.txt")
Dim plain As ProgMem Byte
Dim plainText As ProgMem BoundedString_4
Dim plainText2 As ProgMem BoundedString(4)
Dim plainBool As ProgMem Boolean ' expect-error: "plainBool", Program Memory data items of type Boolean are not supported
Dim rawByte As ProgMem Byte Attribute(Raw) ' expect-error: "rawByte", the "raw" attribute can only be used for Vector and Table items
Dim rawText As StringTableData Attribute(Raw) ' expect-error: "rawText", the "raw" attribute cannot be used for String items
Dim rows(3) As ByteTableData ' expect-error: "rows", array dimensions are allowed only for Program Memory vector and table data items with the "raw" attribute
Dim rawRows(3) As ByteTableData Attribute(Raw)
Dim fileOpen As ByteVectorData( ' expect-error: expected quoted filename following '('
Dim fileEnd As ByteVectorData("data.txt" x ' expect-error: expected ')' following filename
' expect-error@+2: missing closing quote
' (an unclosed string would take a quote from a comment beside it)
Dim fileQuote As ByteVectorData("data.txt
Dim fresh2 As New ByteTableData x ' expect-error: expected end-of-line following Program Memory object name
Dim bad As ByteTableData x ' expect-error: expected comma or end-of-line following ByteTableData
Dim badPm As ProgMem ' expect-error: expected data type following keyword Program
' expect-error@47: missing "})" on embedded data
Dim unclosed As ByteVectorData({ 1, 2
