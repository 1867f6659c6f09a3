' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' A program-memory write that no path reaches (it follows a LongJmp, which never returns):
' the C compiler drops it and the linker the Flash-writing code with it, and the program
' builds and runs.
Option Explicit

Private jump(1 To 40) As Byte
Private data(1 To 4) As Byte
Private flash(1 To 4) As ProgMem Byte

Public Sub Main()
    If SetJmp(jump) = 0 Then
        Call LongJmp(jump, 1)
        Call PutProgMem(CLng(flash.DataAddress), data, 4)
    End If
    Debug.Print "after the jump" ' expect-console: after the jump
End Sub
