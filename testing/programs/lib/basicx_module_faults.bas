' vandrel: --no-code --target-device=ATmega328P --code-type=c {dir}/parts/vandrel_delays.bas
' A routine of Vandrel mode that another module of the compilation has made is still
' refused in a BasicX module.
Option Language BasicX
Option Explicit

Public Sub Main()
    Call Wait100()
    Call DelayCycles(100) ' expect-error: library routine "DelayCycles" is not available in BasicX
End Sub
