' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (new, native): a Bit holding 1, less 1, prints 2 natively: the C text writes the
' known Bit's difference as (1 + 1) (the subtraction of 1 taken as an addition of the Bit's
' -1, which is 1) and prints it uncut to the Bit's one bit. TQ prints 0, as the reference
' interpreter does. Reduced from seed 8920022 of the whole-program campaign.
Option Explicit

Private Function F37() As Integer
    Dim x39 As Bit
    F37 = 10
    x39 = 1
    Debug.Print "L230 "; CStr((x39 - 1)) ' expect-console: L230 0
End Function

Public Sub Main()
    Dim v52 As Integer
    v52 = F37()
End Sub
