' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=vandrelBootloader,1 --device-parameter=bootloaderAddress,30720
' A chip with the standard boot loader builds and links VMCmdMode, which calls the boot
' loader's monitor, and leaves it to the boot loader to turn the watchdog off at a reset.
' Nothing runs: no boot loader lies in the simulated chip.
Option Explicit

Private never As Byte

Private Sub SetUp()
    never = 0
End Sub

Public Sub Main()
    Call SetUp()
    If never = 1 Then
        Call VMCmdMode(True)
        Call OpenWatchdog(7)
    End If
End Sub
