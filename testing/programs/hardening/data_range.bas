' Whole numbers that Program Memory data, a typed constant or a module variable's initial
' value cannot hold are cut to fit, and said so where they stand, as an assigned value is;
' so is a String entry cut to its limit. Numbers that fit, read as signed or as unsigned
' bits, are kept without a word.
Const Over As Byte = 256 ' expect-warning(3): an assigned data value exceeds allowable range
Const Wide As Integer = 70000 ' expect-warning(3): an assigned data value exceeds allowable range
Const Below As Integer = -40000 ' expect-warning(3): an assigned data value exceeds allowable range
Const AllOnes As Integer = &HFFFF
Const Minus As Byte = -1
Dim iv As IntegerVectorData({70000, -40000, 99999999999999999999, &HFFFF, -32768}) ' expect-warning(3): file "{dir}/data_range.bas", line 10, column 30: an assigned data value exceeds allowable range ' expect-warning(3): file "{dir}/data_range.bas", line 10, column 37: an assigned data value exceeds allowable range ' expect-warning(3): file "{dir}/data_range.bas", line 10, column 45: an assigned data value exceeds allowable range
Dim bv As ByteVectorData({256, -1, 1000, &HFF, --300}) ' expect-warning(3): file "{dir}/data_range.bas", line 11, column 27: an assigned data value exceeds allowable range ' expect-warning(3): file "{dir}/data_range.bas", line 11, column 36: an assigned data value exceeds allowable range ' expect-warning(3): file "{dir}/data_range.bas", line 11, column 48: an assigned data value exceeds allowable range
Dim lv As LongVectorData({5000000000, -2147483648, &HFFFFFFFF}) ' expect-warning(3): file "{dir}/data_range.bas", line 12, column 27: an assigned data value exceeds allowable range
Dim named As IntegerVectorData({Wide, AllOnes})
Dim sv As StringVectorData({"A" + 300 + 66}) ' expect-warning(3): file "{dir}/data_range.bas", line 14, column 35: an assigned data value exceeds allowable range
Dim fromFile As ByteVectorData("data/out_of_range.txt") ' expect-warning(3): file "{dir}/data/out_of_range.txt", line 2, column 1: an assigned data value exceeds allowable range ' expect-warning(3): file "{dir}/data/out_of_range.txt", line 2, column 7: an assigned data value exceeds allowable range
Dim lengthy As StringVectorData({"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}) ' expect-warning(3): file "{dir}/data_range.bas", line 16, column 34: 255 character string length limit exceeded
Dim initial As Byte = 300 ' expect-warning(3): an assigned data value exceeds allowable range

Public Sub Main()
    Dim b As Byte
    b = 300 ' expect-warning(3): an assigned data value exceeds allowable range
    Debug.Print CStr(iv(1)); " "; CStr(iv(2)); " "; CStr(iv(3)); " "; CStr(iv(4)); " "; CStr(iv(5)) ' expect-console: 4464 25536 -1 -1 -32768
    Debug.Print CStr(bv(1)); " "; CStr(bv(2)); " "; CStr(bv(3)); " "; CStr(bv(4)); " "; CStr(bv(5)) ' expect-console: 0 255 232 255 44
    Debug.Print CStr(lv(2)); " "; CStr(lv(3)) ' expect-console: -2147483648 -1
    Debug.Print CStr(Over); " "; CStr(AllOnes); " "; CStr(Minus); " "; CStr(b) ' expect-console: 0 -1 255 44
    Debug.Print sv(1); " "; CStr(fromFile(3)); " "; CStr(fromFile(4)) ' expect-console: A,B 127 44
    Debug.Print CStr(Len(lengthy(1))) ' expect-console: 255
    Debug.Print CStr(initial) ' expect-console: 44
End Sub

