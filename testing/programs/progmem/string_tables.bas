' String tables with two-byte entries (the default): each entry gives the place of its
' text in the strings that follow the entries.
Option Explicit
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
