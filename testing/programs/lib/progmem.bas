' vandrel: --target-device=TQ24
' Program memory through the library routines: bytes of a data item read and found by
' address, a writable item written; and the same search in RAM. A TQ24 has no VM routine
' for the searches: the compiler places its own.
Option Explicit

Dim table As ByteVectorData({ 10, 20, 30, 40, 50 })
Dim changing As ByteVectorDataRW({ 1, 2, 3 })
Dim ram(1 To 6) As Byte

Public Sub Main()
    Dim b(1 To 2) As Byte, a As Long, w As Byte, i As Integer
    a = CLng(table.DataAddress)
    Call GetProgMem(a + 1, b, 2)
    Debug.Print CStr(b(1)); " "; CStr(b(2)) ' expect-console: 20 30
    ' The offset of the first match from the start, &HFFFF for none.
    Debug.Print CStr(ProgMemFind(a, 5, 40)); " "; CStr(ProgMemFind(a, 5, 41)) ' expect-console: 3 65535
    w = 77
    Call PutProgMem(CLng(changing.DataAddress) + 1, w, 1)
    Debug.Print CStr(changing(1)); " "; CStr(changing(2)); " "; CStr(w) ' expect-console: 1 77 77
    i = 1
    Do While i <= 6
        ram(i) = CByte(i * 3)
        i = i + 1
    Loop
    Debug.Print CStr(MemFind(MemAddress(ram), 6, 12)); " "; CStr(MemFind(MemAddress(ram), 6, 13)) ' expect-console: 3 65535
End Sub
