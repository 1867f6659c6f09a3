' X-10 commands and a channel: X10cmd on a mode and a zero-crossing pin, then a channel
' defined (with and without its two further pins), opened, given a command, its queue
' set, asked for its status, reset and closed.
Option Explicit

Private rxq(1 To 30) As Byte
Private txq(1 To 30) As Byte

Public Sub Main()
    Dim cmd(1 To 2) As Byte
    Call X10cmd(D.3, D.2, 0, 18, 2)
    Call OpenQueue(rxq, 30)
    Call OpenQueue(txq, 30)
    Call DefineX10(1, D.3, D.5, 0, D.6, D.7)
    Call DefineX10(1, D.3, D.5, 1)
    Call OpenX10(1, rxq, txq)
    cmd(1) = 0
    cmd(2) = 18
    Call PutQueue(txq, cmd, 2)
    Call SetQueueX10(1, True, 1, txq)
    Debug.Print CStr(StatusX10(1))
    Call ResetX10(1, 3)
    Call CloseX10(1, rxq, txq)
End Sub
