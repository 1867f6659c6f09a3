' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' PWM on the timers' output pins, seen through the simulated device's low-pass filter on
' analog input 4: the 16-bit channels 1 and 2 (OC1A, OC1B) and one 8-bit channel reach it,
' and its voltage is printed as a percentage of the supply. The real-time clock holds
' timer 0 on the ATmega328P and timer 2 on the ATmega2560, so the 8-bit channels of that
' timer are refused; the pin timing routines hold timer 1 on the ATmega328P and timer 4
' (16-bit channel 7) on the ATmega2560.
Option Explicit

#if Option.CPUType = "mega2560"
Private Const Node As Byte = 93
Private Const Free8 As Byte = 1
Private Const Busy8 As Byte = 3
Private Const PinTimer As Byte = 7
#else
Private Const Node As Byte = 27
Private Const Free8 As Byte = 3
Private Const Busy8 As Byte = 1
Private Const PinTimer As Byte = 1
#endif

' The filter's voltage once it has settled (ten of its time constants).
Private Function Level() As Integer
    Call Delay(0.1)
    Level = CInt(CSng(GetADC(Node)) / 10.23)
End Function

' Pins that no longer drive the filter.
Private Sub Release(ByVal first As Byte, ByVal second As Byte)
    Call PutPin(PortPin(first), bxInputTriState)
    Call PutPin(PortPin(second), bxInputTriState)
End Sub

' The pin of a 16-bit channel (1 or 2) or of the free 8-bit channel (0).
Private Function PortPin(ByVal channel As Byte) As Byte
#if Option.CPUType = "mega2560"
    PortPin = PortBit(port.b, IIf(channel = 0, 7, channel + 4))
#else
    PortPin = PortBit(port.b, IIf(channel = 0, 3, channel))
#endif
End Function

Public Sub Main()
    Dim ok As Boolean

    ' Fast PWM at 8 kHz counts 2000 cycles a period; the timer is busy while a channel
    ' of it is open, and the duty starts at 0.
    Call OpenPWM(1, 8000.0, tqFastPWM, ok)
    Debug.Print CStr(ok); " "; CStr(Register.Timer1Busy); " "; CStr(Register.ICR1); " "; CStr(Level()) ' expect-console: True True 1999 0
    Call PWM(1, 25, ok)
    Debug.Print CStr(ok); " "; CStr(Level()) ' expect-console: True 25

    ' Phase and frequency correct at 50 Hz takes the prescaler 8 and counts up and down.
    Call OpenPWM(1, 50.0, tqCorrectPWM, ok)
    Call PWM(1, 80.0, ok)
    Debug.Print CStr(ok); " "; CStr(Register.ICR1); " "; CStr(Register.TCCR1B And 7); " "; CStr(Level()) ' expect-console: True 20000 2 80

    ' The timer's second channel: opening it sets the timer anew and the first keeps its
    ' duty; the filter averages the two pins.
    Call OpenPWM(2, 1000.0, tqFastPWM, ok)
    Call PWM(2, 20, ok)
    Debug.Print CStr(ok); " "; CStr(Register.ICR1); " "; CStr(Level()) ' expect-console: True 15999 50

    ' Refused: a frequency out of reach either way, a mode, a duty over 100 %.
    Call OpenPWM(2, 5.0E6, 0, ok)
    Debug.Print CStr(ok); ' expect-console: False False False False 50
    Call OpenPWM(2, 0.1, 0, ok)
    Debug.Print " "; CStr(ok);
    Call OpenPWM(2, 1000.0, 2, ok)
    Debug.Print " "; CStr(ok);
    Call PWM(2, 100.5, ok)
    Debug.Print " "; CStr(ok); " "; CStr(Level())

    ' Closing leaves the pin low and frees the timer once both channels are closed.
    Call ClosePWM(1, ok)
    Debug.Print CStr(ok); " "; CStr(Register.Timer1Busy); " "; CStr(Level()) ' expect-console: True True 10
    Call ClosePWM(2, ok)
    Debug.Print CStr(ok); " "; CStr(Register.Timer1Busy); " "; CStr(Level()) ' expect-console: True False 0
    Call Release(1, 2)

    ' A timer the program keeps busy is not taken. A duty given while the channel is
    ' closed is its first when it opens.
    Register.Timer1Busy = True
    Call OpenPWM(1, 8000.0, 0, ok)
    Debug.Print CStr(ok); ' expect-console: False True True 60
    Register.Timer1Busy = False
    Call PWM(1, 60, ok)
    Debug.Print " "; CStr(ok);
    Call OpenPWM(1, 8000.0, 0, ok)
    Debug.Print " "; CStr(ok); " "; CStr(Level())
    Call ClosePWM(1, ok)
    Call Release(1, 2)

    ' 8-bit PWM: the clock's timer is busy and refused; fast PWM at 8 kHz takes the
    ' prescaler 8 (7812.5 Hz), phase correct counts up and down.
    Call OpenPWM8(Busy8, 8000.0, tqFastPWM, ok)
    Debug.Print CStr(Register.TimerRTCBusy); " "; CStr(ok); ' expect-console: True False True 40
    Call OpenPWM8(Free8, 8000.0, tqFastPWM, ok)
    Call PWM8(Free8, 40, ok)
    Debug.Print " "; CStr(ok); " "; CStr(Level())
    Call OpenPWM8(Free8, 4000.0, tqCorrectPWM, ok)
    Call PWM8(Free8, 100, ok)
    Debug.Print CStr(ok); " "; CStr(Level()) ' expect-console: True 100
    Call ClosePWM8(Free8, ok)
    Debug.Print CStr(ok); " "; CStr(Level()) ' expect-console: True 0

    ' Nor is a timer that runs for another: here the pin timing routines' timer.
    Call PulseOut(PortBit(port.d, 4), 10, 1)
    Call OpenPWM(PinTimer, 8000.0, 0, ok)
    Debug.Print CStr(ok) ' expect-console: False
End Sub
