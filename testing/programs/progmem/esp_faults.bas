' vandrel: --no-code --error-limit=1000 --target-device=ESP8266
' Program memory of a target that is not AVR-based holds only read-only tables and vectors.
Option Explicit

Dim plain As ProgMem Byte ' expect-error: this ProgMem type is not supported for the esp8266
Dim plainText As ProgMem BoundedString(8) ' expect-error: this ProgMem type is not supported for the esp8266
Dim writableVector As ByteVectorDataRW({ 1, 2 }) ' expect-error: writable vector items are not supported for the esp8266
Dim writableTable As IntegerTableDataRW({ 1, 2 }) ' expect-error: writable table items are not supported for the esp8266
Dim readOnly As ByteVectorData({ 1, 2 })
Dim text As StringVectorData({ "a", "b" })

Public Sub Main()
End Sub
