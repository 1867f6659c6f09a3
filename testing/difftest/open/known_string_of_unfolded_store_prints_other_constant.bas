' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (new, native): g2 = CStr(CInt(j24)) after a Single For that never runs (j24 = 1.0)
' prints " " instead of "1". The C text computes the store (vdFloatToLong(1.0)) but prints
' g2 as a known constant through string table entry 0, which holds " " in the table
' written: the known value "1" is not in the table under the index the print names. TQ
' prints 1; so does the native build when j24 = 1.0 is a plain assignment (the store is
' then folded too). Reduced from seed 8701288 of the whole-program campaign.
Option Explicit

Public g2 As String

Public Sub Main()
    Dim j24 As Single
    For j24 = 1.0 To 0.5 Step 0.5 ' expect-warning(7): For loop will never be executed
    Next
    g2 = CStr(CInt(j24))
    Debug.Print ""; g2; " " ' expect-console: 1 
End Sub
