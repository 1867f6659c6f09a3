' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000 --device-parameter=swUartDivisor,8 --device-parameter=swUartMinSpeed,300 --device-parameter=swUartMaxSpeed,19200
' Serial bytes on a pin keep the processor while another task spins: the clock's tick
' does not hand it over in the middle of a byte. The software channel receives them at
' the other end of the simulated device's wire from port D bit 6 to port D bit 5.
Option Explicit

Private spinStack(1 To 80) As Byte
Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte
Private Volatile spins As Long
Private Volatile done As Boolean

Private Sub Spin()
    Do While Not done
        spins = spins + 1
    Loop
End Sub

Public Sub Main()
    Dim s As String
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call DefineCom3(D.5, 0, &H08)
    Call OpenCom(3, 2400, iq, oq)
    CallTask "Spin", spinStack
    Call SerialOut("tasks", D.6, 2400)
    Call Sleep(0.01)
    s = GetQueueStr(iq)
    Debug.Print s; " "; CStr(spins > 0) ' expect-console: tasks True
    done = True
End Sub
