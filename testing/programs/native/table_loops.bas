' A procedure reached only through a Program Memory table of procedure addresses lays out
' its locals and runs its loops as a called one does.
Option Explicit

Private hits As Integer
Private which As Integer
Private routines As IntegerVectorData({ @Deep, @Shallow })

Private Sub Deep()
    Dim i As Integer
    For i = 1 To 3
        hits = hits + i
    Next
End Sub

Private Sub Shallow()
    Dim k As Byte
    For k = 2 To 1 Step -1
        hits = hits + 10 * CInt(k)
    Next
End Sub

Private Sub Handler() Based routines(which)
End Sub

Public Sub Main()
    which = 1
    Call Handler()
    Debug.Print CStr(hits) ' expect-console: 6
    which = 2
    Call Handler()
    Debug.Print CStr(hits) ' expect-console: 36
End Sub
