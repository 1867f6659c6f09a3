' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The I2C port as a slave at address &H86, then at &H84 and &H86 through the mask &H02:
' the simulated master calls &H86, writes &H21 and &H42, reads a byte and writes that byte
' back. The program's interrupt routine keeps the port's status at each step and each byte
' received, and answers reads with &H30, &H31 and so on. The statuses are the simulator's
' (its port reports the own address as a byte received, 128 with 0, and each step of a
' read as 168).
Option Explicit

Private steps(1 To 24) As Byte
Private Volatile count As Byte
Private answer As Byte

ISR TWI()
    Dim s As Byte
    s = Register.TWSR And &HF8
    count = count + 1
    steps(count) = s
    If s = &H80 Then
        count = count + 1
        steps(count) = Register.TWDR
    ElseIf s = &HA8 Or s = &HB8 Then
        Register.TWDR = answer
        answer = answer + 1
    End If
    Register.TWCR = &HC5
End ISR

Public Sub Main()
    Dim i As Byte, text As String
    answer = &H30
    Call OpenI2CSlave(&H86)
    Call OpenI2CSlave(&H84, &H02)
    Do While count < 13
    Loop
    text = CStr(steps(1))
    For i = 2 To 13
        text = text & " " & CStr(steps(i))
    Next
    Debug.Print text ' expect-console: 128 0 128 33 128 66 168 168 168 128 0 128 50
End Sub
