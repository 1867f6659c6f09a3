' vandrel: --target-device=ATmega2560 --device-parameter=clockFreq,16000000
' The parallel bus on port A, with the address latch on C.2, the read strobe on C.4 and
' the write strobe on C.5: the simulated memory takes as its address the last byte
' latched. Blocks at counting addresses, the high address byte latched before the low one,
' a device address that stands when no address byte is asked for, and the strobes idle
' between transfers.
Option Explicit

Public Sub Main()
    Dim tx(1 To 3) As Byte, rx(1 To 3) As Byte
    tx(1) = 11
    tx(2) = 22
    tx(3) = 33
    ' Not yet defined: nothing moves.
    rx(1) = 7
    rx(3) = 9
    Call BusRead(&H40, rx, 3)
    Debug.Print CStr(rx(1)); " "; CStr(rx(3)) ' expect-console: 7 9
    Call DefineBus(port.A, C.2, C.4, C.5)
    Debug.Print CStr(GetPin(C.2)); " "; CStr(GetPin(C.4)); " "; CStr(GetPin(C.5)) ' expect-console: 0 1 1
    Call BusWrite(&H40, tx, 3)
    Call BusRead(&H40, rx, 3)
    Debug.Print CStr(rx(1)); " "; CStr(rx(2)); " "; CStr(rx(3)) ' expect-console: 11 22 33
    Call BusWrite(&H1280, tx, 2, 2)
    Call BusRead(&H80, rx, 2, 1)
    Debug.Print CStr(rx(1)); " "; CStr(rx(2)); " "; CStr(GetPin(C.2)); " "; CStr(GetPin(C.4)); " "; CStr(GetPin(C.5)) ' expect-console: 11 22 0 1 1
    Call BusRead(&H12, rx, 1)
    Debug.Print CStr(rx(1)) ' expect-console: 0
    Call BusRead(&H42, rx, 1)
    Call BusRead(&H0, rx, 3, 0)
    Debug.Print CStr(rx(1)); " "; CStr(rx(2)); " "; CStr(rx(3)) ' expect-console: 33 33 33
    Call BusWrite(&H0, tx, 2, 0)
    Call BusRead(&H42, rx, 1)
    Debug.Print CStr(rx(1)) ' expect-console: 22
End Sub
