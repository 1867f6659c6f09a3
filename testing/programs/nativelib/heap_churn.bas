' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Strings that grow, shrink, join themselves and go, at random in a small heap: each holds
' only its own letter, so a block that overlapped another, or a character lost on a move,
' shows; emptied at the end, the heap is whole again (its room all above the top, no
' free block left). A join that finds no room leaves its String empty.
Option Explicit
Option HeapSize 160

Public Sub Main()
    Dim s(1 To 6) As String, seed As Long, i As Integer, k As Byte, n As Byte, j As Byte
    Dim bad As Integer, room As UnsignedInteger
    room = System.HeapHeadRoom()
    seed = 7
    bad = 0
    For i = 1 To 1500
        seed = (seed * 1103 + 12345) Mod 65536
        k = CByte(seed Mod 6) + 1
        n = CByte((seed \ 8) Mod 20)
        Select Case (seed \ 256) Mod 5
        Case 0
            s(k) = ""
        Case 1
            s(k) = s(k) & s(k)
        Case 2
            s(k) = Mid(s(k), 3)
        Case Else
            For j = 1 To n
                s(k) = s(k) & Chr(64 + k)
            Next
        End Select
        For j = 1 To CByte(Len(s(k)))
            If Asc(Mid(s(k), j, 1)) <> 64 + k Then bad = bad + 1
        Next
    Next
    For k = 1 To 6
        For j = 1 To CByte(Len(s(k)))
            If Asc(Mid(s(k), j, 1)) <> 64 + k Then bad = bad + 1
        Next
        s(k) = ""
    Next
    Debug.Print CStr(bad); " "; CStr(System.HeapHeadRoom() = room); " "; CStr(Register.HeapFreeList) ' expect-console: 0 True 0
End Sub
