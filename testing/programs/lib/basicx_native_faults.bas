' vandrel: --no-code --language=basicx --target-device=ATmega328P --code-type=c
' BasicX on a native target: the forms BasicX does not have are refused there too.
Option Explicit

Public Sub Main()
    Call CPUsleep(1) ' expect-error: for BasicX the additional parameter for "CPUsleep" is not supported
    Call CPUsleep()
End Sub
