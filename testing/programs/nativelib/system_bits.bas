' vandrel: --target-device=TQ24
' Bits of a byte set and toggled, the interrupt state DisableInt gives back to EnableInt
' (a sleep after it still ends: interrupts are on again), and FirstTime after the program
' was loaded. The same program runs built for the ATmega328P.
Option Explicit

Private b As Byte

Public Sub Main()
    Dim state As Byte
    b = &HF0
    Call SetBits(b, &H3C, &HA5)
    Debug.Print CStr(b) ' expect-console: 228
    Call ToggleBits(b, &H0F)
    Debug.Print CStr(b) ' expect-console: 235
    state = DisableInt()
    b = b + 1
    Call EnableInt(state)
    Call Sleep(0.01)
    Debug.Print CStr(b) ' expect-console: 236
    Debug.Print CStr(FirstTime()) ' expect-console: True
End Sub
