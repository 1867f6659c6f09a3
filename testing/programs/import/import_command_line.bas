' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --import-c={dir}/headers/plain.h {dir}/headers/plain.c
' A header imported by the command line serves every module without a directive.
Public Sub Main()
    Debug.Print "plain "; plain(14) ' expect-console: plain 42
End Sub
