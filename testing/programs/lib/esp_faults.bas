' vandrel: --no-code --target-device=esp8266 --code-type=c
' A target that is not AVR-based: routines and system values of the AVR chips are refused.
Option Explicit

Public Sub Main()
    Dim x As Byte
    Call ControlCom(1, 0, 0) ' expect-error: library routine "ControlCom" is only available for AVR devices
    Call DeepSleep(5, 1)
    x = Register.AtnChar ' expect-error: "Register.AtnChar" is only available for AVR-based targets
End Sub
