' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Memories natively: bytes of a data item in program memory read and found by address, the
' same search in RAM, and the program's extent: its code, its static RAM from the first
' address, its Persistent data after the 32 bytes of the system area.
Option Explicit

Dim table As ByteVectorData({ 10, 20, 30, 40, 50 })
Dim ram(1 To 6) As Byte
Public kept(1 To 3) As Persistent Byte

Public Sub Main()
    Dim b(1 To 2) As Byte, a As Long, i As Integer
    a = CLng(table.DataAddress)
    Call GetProgMem(a + 1, b, 2)
    Debug.Print CStr(b(1)); " "; CStr(b(2)) ' expect-console: 20 30
    ' The offset of the first match from the start, &HFFFF for none; with the last flag the
    ' first that differs.
    Debug.Print CStr(ProgMemFind(a, 5, 40)); " "; CStr(ProgMemFind(a, 5, 41)); " "; CStr(ProgMemFind(a, 5, 10, True)) ' expect-console: 3 65535 1
    For i = 1 To 6
        ram(i) = 7
    Next
    ram(5) = 8
    Debug.Print CStr(MemFind(MemAddress(ram), 6, 8)); " "; CStr(MemFind(MemAddress(ram), 6, 7, True)); " "; CStr(MemFind(MemAddress(ram), 4, 8)) ' expect-console: 4 4 65535
    kept(1) = 1
    Debug.Print CStr(Register.CodeSize > 1000 And Register.CodeSize < 32768); " "; CStr(Register.RamUsed >= 6 And Register.RamUsed < 300); " "; CStr(Register.PersistentUsed) ' expect-console: True True 35
End Sub
