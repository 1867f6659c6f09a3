' vandrel: --target-device=ATmega328P
' The clock set as the clock message says, by an Option of the main module; the real-time
' clock, turned on, then lacks its rate.
Option DeviceParameter clockFreq 16000000
Option RTC On
' expect-error@0: the RTC frequency has been not specified: set rtcFreq, the clock's tick rate in Hz (--device-parameter=rtcFreq,1000 or Option DeviceParameter rtcFreq 1000)
Public Sub Main()
    Debug.Print "clock set"
End Sub
