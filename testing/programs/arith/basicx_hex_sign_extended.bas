' vandrel: --language=basicx --strict=off
' In BasicX without strict a hex value from 8000 to FFFF written without "&" is the
' negative 32-bit number its 16 bits extend to, printed so and computed so; with "&", or
' outside that range, a hex value keeps its bits unsigned.
Option Explicit

Public Sub Main()
    Dim i As Integer, l As Long
    i = &HFFFF
    l = &H8000
    Debug.Print CStr(&HFFFF); " "; CStr(&H8000); " "; CStr(&HFFFF + 1); " "; CStr(-&H8000) ' expect-console: -1 -32768 0 32768
    Debug.Print CStr(i); " "; CStr(l); " "; CStr(&HFFFF& + 0) ' expect-console: -1 -32768 65535
    Debug.Print CStr(&H7FFF); " "; CStr(&HFFFFFFFF); " "; CStr(&H10000) ' expect-console: 32767 4294967295 65536
End Sub
