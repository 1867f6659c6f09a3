' vandrel: --target-device=atxmega128a3 --code-type=lib
' An ATxmegaA3 has two DACs of two channels each, numbered 0 to 3.
Option Explicit

Public Sub Main()
    Dim ok As Boolean
    Call OpenDAC(0, 1, ok)
    Call DAC(3, 512, ok)
    Call DAC(4, 512, ok) ' expect-warning(3): parameter 1 of DAC, channel 4 is not valid for target device "atxmega128a3" (TQFP64)
    Call CloseDAC(0, ok)
End Sub
