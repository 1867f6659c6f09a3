' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' X-10 commands through the simulated power-line interface (zero crossings on B.2, mode
' pin B.3), whose lamp module, house A unit 1, shows on B.4. House 0 is A; key 0 is unit 1,
' key 1 unit 2; keys 16, 18 and 19 are All Units Off, On and Off.
Option Explicit

Public Sub Main()
    Call X10cmd(B.3, B.2, 0, 0, 2)
    Call X10cmd(B.3, B.2, 0, 18, 2)
    Debug.Print CStr(GetPin(B.4)); " "; CStr(GetPin(B.3)) ' expect-console: 1 0
    ' Another house's Off, and Off for house A while another unit is addressed.
    Call X10cmd(B.3, B.2, 1, 19, 2)
    Call X10cmd(B.3, B.2, 0, 1, 2)
    Call X10cmd(B.3, B.2, 0, 19, 2, 0)
    Debug.Print CStr(GetPin(B.4)) ' expect-console: 1
    Call X10cmd(B.3, B.2, 0, 16, 1)
    Debug.Print CStr(GetPin(B.4)) ' expect-console: 0
    ' No zero crossings on a pin without the interface: the command gives up.
    Call X10cmd(B.3, C.2, 0, 18, 2)
    Debug.Print CStr(GetPin(B.4)) ' expect-console: 0
End Sub
