' vandrel: --no-code --error-limit=1000
' Program Memory data: every table and vector type, with its data in a file, embedded
' or none, and the rules on how such items are declared. The data of a table that is
' left open runs to the end of the file.
Dim v0 As ByteVectorData ' expect-error: "v0", Program Memory data is not available in this compiler yet
Dim v1 As ByteVectorDataRW ' expect-error: "v1", Program Memory data is not available in this compiler yet
Dim v2 As IntegerVectorData ' expect-error: "v2", Program Memory data is not available in this compiler yet
Dim v3 As IntegerVectorDataRW ' expect-error: "v3", Program Memory data is not available in this compiler yet
Dim v4 As LongVectorData ' expect-error: "v4", Program Memory data is not available in this compiler yet
Dim v5 As LongVectorDataRW ' expect-error: "v5", Program Memory data is not available in this compiler yet
Dim v6 As SingleVectorData ' expect-error: "v6", Program Memory data is not available in this compiler yet
Dim v7 As SingleVectorDataRW ' expect-error: "v7", Program Memory data is not available in this compiler yet
Dim v8 As StringVectorData ' expect-error: "v8", Program Memory data is not available in this compiler yet
Dim v9 As ByteTableData ' expect-error: "v9", Program Memory data is not available in this compiler yet
Dim v10 As ByteTableDataRW ' expect-error: "v10", Program Memory data is not available in this compiler yet
Dim v11 As IntegerTableData ' expect-error: "v11", Program Memory data is not available in this compiler yet
Dim v12 As IntegerTableDataRW ' expect-error: "v12", Program Memory data is not available in this compiler yet
Dim v13 As LongTableData ' expect-error: "v13", Program Memory data is not available in this compiler yet
Dim v14 As LongTableDataRW ' expect-error: "v14", Program Memory data is not available in this compiler yet
Dim v15 As SingleTableData ' expect-error: "v15", Program Memory data is not available in this compiler yet
Dim v16 As SingleTableDataRW ' expect-error: "v16", Program Memory data is not available in this compiler yet
Dim v17 As StringTableData ' expect-error: "v17", Program Memory data is not available in this compiler yet
Dim fromFile As ByteVectorData("data.txt") ' expect-error: "fromFile", Program Memory data is not available in this compiler yet
Dim embedded As IntegerTableData({
    1, 2, 3
}) ' expect-error: "embedded", Program Memory data is not available in this compiler yet
Dim fresh As New ByteTableData ' expect-error: "fresh", Program Memory data is not available in this compiler yet
Dim freshFile As New ByteTableData("data.txt") ' expect-error: "freshFile", Program Memory data is not available in this compiler yet
Dim plain As ProgMem Byte ' expect-error: "plain", Program Memory data is not available in this compiler yet
Dim plainText As ProgMem BoundedString_4 ' expect-error: "plainText", Program Memory data is not available in this compiler yet
Dim plainText2 As ProgMem BoundedString(4) ' expect-error: "plainText2", Program Memory data is not available in this compiler yet
Dim plainBool As ProgMem Boolean ' expect-error: "plainBool", Program Memory data items of type Boolean are not supported
Dim rawByte As ProgMem Byte Attribute(Raw) ' expect-error: "rawByte", the "raw" attribute can only be used for Vector and Table items ' expect-error: "rawByte", Program Memory data is not available in this compiler yet
Dim rawText As StringTableData Attribute(Raw) ' expect-error: "rawText", the "raw" attribute cannot be used for String items ' expect-error: "rawText", Program Memory data is not available in this compiler yet
Dim rows(3) As ByteTableData ' expect-error: "rows", array dimensions are allowed only for Program Memory vector and table data items with the "raw" attribute
Dim rawRows(3) As ByteTableData Attribute(Raw) ' expect-error: "rawRows", Program Memory data is not available in this compiler yet
Dim fileOpen As ByteVectorData( ' expect-error: expected quoted filename following '(' ' expect-error: "fileOpen", Program Memory data is not available in this compiler yet
Dim fileEnd As ByteVectorData("data.txt" x ' expect-error: expected ')' following filename ' expect-error: "fileEnd", Program Memory data is not available in this compiler yet
' expect-error@+2: missing closing quote ' expect-error@+2: "fileQuote", Program Memory data is not available in this compiler yet
' (an unclosed string would take a quote from a comment beside it)
Dim fileQuote As ByteVectorData("data.txt
Dim fresh2 As New ByteTableData x ' expect-error: expected end-of-line following Program Memory object name
Dim bad As ByteTableData x ' expect-error: expected comma or end-of-line following ByteTableData
Dim badPm As ProgMem ' expect-error: expected data type following keyword Program
' expect-error@48: missing "})" on embedded data
' expect-error@48: "unclosed", Program Memory data is not available in this compiler yet
Dim unclosed As ByteVectorData({ 1, 2
