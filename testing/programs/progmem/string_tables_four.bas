' String tables with four-byte entries (Option OrigStrTblFmt): each entry holds the length
' and the place of its text.
Option Explicit
Option OrigStrTblFmt
#include "tables/strings.bas"

' expect-console: one||three|a longer text
' expect-console: [][three][a longer text]
' expect-console: a1b1a2b2
' expect-console: b1a2
' expect-console: x!AB!
' expect-console: compare ok
' expect-console: south north
Public Sub Main()
    Call ShowTables()
End Sub
