' vandrel: --no-code --target-device=TQ24 --error-limit=1000
' System values and port registers that the target does not have, or that cannot be
' written.
Option Explicit

Public Sub Main()
    Dim ok As Boolean, x As Byte, u As UnsignedInteger, p As Byte
    ok = Register.Timer6Busy ' expect-error: "Register.Timer6Busy" is only available for native mode targets ' expect-error: built-in "Register.Timer6Busy" is not available for the TQ24
    ok = Register.Timer5Busy ' expect-error: built-in "Register.Timer5Busy" is not available for the TQ24
    ok = Register.Timer1Busy
    x = Register.Port(250) ' expect-error: invalid pin number (250) for device "TQ24"
    x = Register.Pin(C.5)
    x = Register.Pin(p)
    Register.DDR(C.5) = 1
    Register.Pullup(C.1) = 1 ' expect-error: Register.Pullup is not valid for device "TQ24"
    Register.FirstTime = True ' expect-error: cannot assign to system variable "Register.FirstTime"
    Register.TimerSpeed1 = 3
    u = Register.RamSize + Register.BootVersion
End Sub
