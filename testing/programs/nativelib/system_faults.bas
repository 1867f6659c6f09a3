' vandrel: --no-code --target-device=ATmega328P --device-parameter=clockFreq,16000000
' System routines a native ATmega build refuses: the pin-change and deep-sleep routines are
' the ESP8266's, the boot loader's command mode needs a standard boot loader, and the VM's
' stack figures and boot setting have no native form.
Option Explicit

Public Sub Main()
    Call PinChange.Mode(5, 1) ' expect-error: library routine "PinChange.Mode" is only available for the ESP8266
    Call DeepSleep(5, 1) ' expect-error: library routine "DeepSleep" is only available for the ESP8266
    Call VMCmdMode(True) ' expect-error: "VMCmdMode" is not available unless a standard bootloader is present
    Call StackCheck(True) ' expect-error: "StackCheck" is not available for native mode targets
    Call SetBoot(1, 2) ' expect-error: "SetBoot" is not available for the atmega328P
End Sub
