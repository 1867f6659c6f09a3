' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The heap's blocks, each led by a two-byte size: freed neighbours merge and a block that
' fits takes their room (the upper end of a larger one), the top block's room goes back
' above it, a request beyond the room is refused and the heap ends whole.
Option Explicit
Option HeapSize 64

Public Sub Main()
    Dim a As UnsignedInteger, b As UnsignedInteger, c As UnsignedInteger
    Dim d As UnsignedInteger, e As UnsignedInteger
    Debug.Print CStr(System.HeapHeadRoom()); " "; CStr(Register.HeapFreeList) ' expect-console: 64 0
    a = System.Alloc(10)
    b = System.Alloc(10)
    c = System.Alloc(10)
    Debug.Print CStr(b - a); " "; CStr(c - b); " "; CStr(System.HeapHeadRoom()) ' expect-console: 12 12 28
    ' Two neighbours freed below the top: one free block, the top stays.
    Call System.Free(b)
    Call System.Free(a)
    Debug.Print CStr(System.HeapHeadRoom()); " "; CStr(Register.HeapFreeList = a - 2) ' expect-console: 28 True
    ' It holds 22 bytes: a block of 20 takes all of it.
    d = System.Alloc(20)
    Debug.Print CStr(d = a); " "; CStr(Register.HeapFreeList); " "; CStr(System.HeapHeadRoom()) ' expect-console: True 0 28
    ' The top block freed: the top goes down, the next block starts there.
    Call System.Free(c)
    Debug.Print CStr(System.HeapHeadRoom()) ' expect-console: 40
    e = System.Alloc(4)
    Debug.Print CStr(e = c) ' expect-console: True
    ' A small block is cut from the upper end of a larger free one, which stays listed.
    Call System.Free(d)
    c = System.Alloc(6)
    Debug.Print CStr(c - a); " "; CStr(Register.HeapFreeList = a - 2); " "; CStr(System.HeapHeadRoom()) ' expect-console: 16 True 34
    ' Beyond the room, and beyond any room at all.
    Debug.Print CStr(System.Alloc(35)); " "; CStr(System.Alloc(65535)) ' expect-console: 0 0
    d = System.Alloc(32)
    Debug.Print CStr(d = e + 6); " "; CStr(System.HeapHeadRoom()) ' expect-console: True 0
    ' Freed in any order, the heap is whole again.
    Call System.Free(e)
    Call System.Free(c)
    Call System.Free(0)
    Call System.Free(d)
    Debug.Print CStr(System.HeapHeadRoom()); " "; CStr(Register.HeapFreeList) ' expect-console: 64 0
End Sub
