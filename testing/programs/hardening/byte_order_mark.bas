' A byte-order mark that an editor put before the first line is no text of the source,
' nor of a module it includes, nor of a data file; in-line data is read where it stands.
#include "includes/marked.bas"
Dim marked As ByteVectorData("data/marked.txt")
Dim listed As ByteVectorData({5, 6})

Public Sub Main()
    Call Greet() ' expect-console: marked module
    Debug.Print CStr(marked(1)); " "; CStr(marked(2)) ' expect-console: 7 8
    Debug.Print CStr(listed(1)); " "; CStr(listed(2)) ' expect-console: 5 6
End Sub
