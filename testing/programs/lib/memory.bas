' Sizes and bounds of arrays, and the routines that read and write RAM and Persistent
' memory directly.
Option Explicit

Private a(1 To 8) As Byte
Private copied(1 To 8) As Byte
Private grid(0 To 2, 1 To 4) As Integer
Public saved As Persistent Integer

Public Sub Main()
    Dim i As Integer, at As Integer, v As Integer
    Debug.Print CStr(SizeOf(a)); " "; CStr(SizeOf(grid)); " "; CStr(SizeOf(i)) ' expect-console: 8 24 2
    Debug.Print CStr(LBound(grid)); " "; CStr(UBound(grid, 2)); " "; CStr(Span(grid, 1)) ' expect-console: 0 4 3
    Call MemSet(MemAddress(a), 8, 7)
    a(2) = 2
    Call MemCopy(MemAddress(copied), MemAddress(a), 8)
    Debug.Print CStr(copied(1)); " "; CStr(copied(2)); " "; CStr(copied(8)) ' expect-console: 7 2 7
    Call BlockMove(3, MemAddress(a) + 1, MemAddress(copied))
    Debug.Print CStr(copied(1)); " "; CStr(copied(2)); " "; CStr(copied(4)) ' expect-console: 2 7 7
    at = MemAddress(a) + 4
    Call RAMpoke(99, at)
    Debug.Print CStr(a(5)); " "; CStr(RAMpeek(at)) ' expect-console: 99 99
    saved = 1234
    Call GetPersistent(saved.DataAddress, v, 2)
    Debug.Print CStr(v) ' expect-console: 1234
    v = 4321
    Call PutPersistent(saved.DataAddress, v, 2)
    Debug.Print CStr(saved); " "; CStr(PersistentPeek(saved.DataAddress)) ' expect-console: 4321 225
End Sub
