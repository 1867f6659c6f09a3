' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' An X-10 channel over queues through the simulated power-line interface (mode pin B.3,
' receive pin B.5, zero crossings on the X-10 interrupt's pin), whose lamp module, house A
' unit 1, shows on B.4. The interface hears the channel's own frames: each command comes
' back once into the receive queue.
Option Explicit

Private rxq(1 To 30) As Byte
Private txq(1 To 30) As Byte

Public Sub Main()
    Dim cmd(1 To 4) As Byte, got(1 To 4) As Byte
    Call OpenQueue(rxq, 30)
    Call OpenQueue(txq, 30)
    ' Defined with two further pins, which are not used, and again without them.
    Call DefineX10(1, B.3, B.5, 0, B.6, B.7)
    Call DefineX10(1, B.3, B.5, 0)
    Call OpenX10(1, rxq, txq)
    Debug.Print CStr(StatusX10(1)) ' expect-console: 128
    ' A1, then A On.
    cmd(1) = 0
    cmd(2) = 0
    cmd(3) = 0
    cmd(4) = 18
    Call PutQueue(txq, cmd, 4)
    Debug.Print CStr(StatusX10(1)) ' expect-console: 129
    Do While StatusX10(1) <> 128
    Loop
    Debug.Print CStr(GetPin(B.4)); " "; CStr(GetQueueCount(rxq)) ' expect-console: 1 4
    Call GetQueue(rxq, got, 4)
    Debug.Print CStr(got(1)); " "; CStr(got(2)); " "; CStr(got(3)); " "; CStr(got(4)) ' expect-console: 0 0 0 18
    ' One frame a command now: A Off, heard once.
    Call SetQueueX10(1, True, 1, txq)
    cmd(2) = 19
    Call PutQueue(txq, cmd, 2)
    Do While StatusX10(1) <> 128
    Loop
    Debug.Print CStr(GetPin(B.4)); " "; CStr(GetQueueCount(rxq)) ' expect-console: 0 2
    ' A reset drops what waits to be sent; a closed channel sends nothing.
    Call PutQueue(txq, cmd, 4)
    Call ResetX10(1, 3)
    Debug.Print CStr(StatusX10(1)); " "; CStr(GetQueueCount(txq)); " "; CStr(GetQueueCount(rxq)) ' expect-console: 128 0 0
    Call CloseX10(1, rxq, txq)
    Call PutQueue(txq, cmd, 2)
    Debug.Print CStr(StatusX10(1)) ' expect-console: 0
End Sub
