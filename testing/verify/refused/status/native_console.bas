' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Built for the chip, the program prints another line than expected.
Public Sub Main()
    Debug.Print "said" ' expect-console: not said
End Sub
