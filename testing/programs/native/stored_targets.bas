' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' Built natively, a call through a Program Memory table of procedure addresses reaches
' each address the linked image stores in the table: the task that makes the call needs
' the deepest procedure's stack.
Option Explicit

Private workerStack(1 To 40) As Byte
Private hits As Integer
Private which As Integer
Private routines As IntegerVectorData({ @Deep, @Shallow })

Private Sub Deep()
    Dim w(1 To 60) As Byte
    w(which) = 3
    w(which + 1) = 4
    Call Shallow()
    hits = hits + CInt(w(which)) - 1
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
    CallTask "Worker", workerStack ' expect-warning(13): task stack for "Worker" is too small, at least 117 bytes is needed
End Sub
