' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (new, native): a Private module array that an alias lies over is defined in the C
' text as "a_ma_vv_sb5" (the module's prefix first) but used as "ma_vv_sb5": the build
' fails with "'ma_vv_sb5' undeclared". The same array declared Public builds and runs.
Option Explicit
Private sb5(0 To 3) As Nibble
Public sw6 As Byte Alias sb5(0)

Public Sub Main()
    sb5(1) = 3
    Debug.Print CStr(sb5(1)); " "; CStr(sw6) ' expect-console: 3 48
End Sub
