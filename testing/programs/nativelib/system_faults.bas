' vandrel: --no-code --target-device=ATmega328P --device-parameter=clockFreq,16000000
' System routines a native ATmega build refuses: the pin-change and deep-sleep routines are
' the ESP8266's, the boot loader's command mode needs a standard boot loader, and the VM's
' stack figures and boot setting have no native form. An ATxmega's timers, named by their
' port, are not the ATmega's timers of the same numbers.
Option Explicit

Public Sub Main()
    Call PinChange.Mode(5, 1) ' expect-error: library routine "PinChange.Mode" is only available for the ESP8266
    Call DeepSleep(5, 1) ' expect-error: library routine "DeepSleep" is only available for the ESP8266
    Call VMCmdMode(True) ' expect-error: "VMCmdMode" is not available unless a standard bootloader is present
    Call StackCheck(True) ' expect-error: "StackCheck" is not available for native mode targets
    Call SetBoot(1, 2) ' expect-error: "SetBoot" is not available for the atmega328P
    Dim busy As Boolean
    busy = Register.TimerC0Busy ' expect-error: built-in "Register.TimerC0Busy" is not available for the atmega328P
    busy = Register.TimerD0Busy ' expect-error: built-in "Register.TimerD0Busy" is not available for the atmega328P
    busy = Register.Timer2Busy
End Sub
