' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The registers of a pin known only at run time: Register.DDR and Register.Port make port D
' bit 6 an output and drive it, and the wire from it to port D bit 5 shows its level in
' Register.Pin of that pin. A 16-bit register, timer 1's count, is read whole in ordinary
' code, inside an Atomic block and in an interrupt routine.
Option Explicit

Private drive As Byte, sense As Byte
Private Volatile overflows As Byte, countInIsr As UnsignedInteger

Private Sub Choose()
    drive = D.6
    sense = D.5
End Sub

ISR Timer1_Ovf()
    overflows = overflows + 1
    countInIsr = Register.TCNT1
End ISR

Public Sub Main()
    Dim first As UnsignedInteger, second As UnsignedInteger
    Call Choose()
    Register.DDR(drive) = Register.DDR(drive) Or &H40
    Register.Port(drive) = Register.Port(drive) Or &H40
    Debug.Print CStr(Register.Pin(sense) And &H20); " "; CStr(Register.Port(drive) And &H40) ' expect-console: 32 64
    Register.Port(drive) = Register.Port(drive) And &HBF
    Debug.Print CStr(Register.Pin(sense) And &H20); " "; CStr(Register.DDR(drive) And &H40) ' expect-console: 0 64

    Register.TCCR1A = 0
    Register.TCCR1B = 1
    first = Register.TCNT1
    Atomic
        second = Register.TCNT1
    End Atomic
    Debug.Print CStr(second > first) ' expect-console: True
    Register.TIMSK1 = 1
    Do While overflows = 0
    Loop
    Register.TIMSK1 = 0
    Debug.Print CStr(countInIsr < 1000) ' expect-console: True
End Sub
