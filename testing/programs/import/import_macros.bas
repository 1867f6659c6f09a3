' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Every macro of a header becomes a constant of its own kind: strings with their escapes
' and a zero byte, a character, numbers in each form and a real.
#import C "headers/macros.h" "#all-define"

Public Sub Main()
    Debug.Print "["; M_TAB; "] "; M_QUOTE ' expect-console: [a	b] say "hi"
    Debug.Print Len(M_ZERO); " "; Asc(Mid(M_ZERO, 3, 1)) ' expect-console: 3 121
    Debug.Print M_CHAR; " "; M_HEX; " "; M_NEGATIVE ' expect-console: 65 127 -12
    Debug.Print M_BIG; " "; M_REAL ' expect-console: 100000 12.5
End Sub
