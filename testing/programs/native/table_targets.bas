' A call through a Program Memory table of procedure addresses reaches each procedure
' whose address the table holds: the task that makes the call needs the deepest one's
' stack, and the run reaches both.
Option Explicit

Private workerStack(1 To 40) As Byte
Private hits As Integer
Private which As Integer
Private routines As LongVectorData({ @Deep, @Shallow })

Private Sub Deep()
    Dim w(1 To 20) As Long
    w(20) = 3
    hits = hits + CInt(w(20))
End Sub

Private Sub Shallow()
    hits = hits + 1
End Sub

Private Sub Handler() Based routines(which)
End Sub

Private Sub Worker()
    Call Handler()
End Sub

Public Sub Main()
    which = 1
    Call Handler()
    which = 2
    Call Handler()
    Debug.Print CStr(hits) ' expect-console: 4
    CallTask "Worker", workerStack ' expect-warning(13): task stack for "Worker" is too small, at least 114 bytes is needed
End Sub
