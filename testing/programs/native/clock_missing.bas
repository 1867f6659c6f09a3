' vandrel: --target-device=ATmega328P
' A native build without the chip's clock, or with the real-time clock but not its rate:
' each message names the parameter to set and both ways to set it.
' expect-error@0: the main clock frequency parameter has not been specified: set clockFreq, the chip's clock in Hz (--device-parameter=clockFreq,16000000 or Option DeviceParameter clockFreq 16000000)
Public Sub Main()
    Debug.Print "no clock"
End Sub
