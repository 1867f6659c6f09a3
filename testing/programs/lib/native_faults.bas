' vandrel: --no-code --target-device=ATmega328P --code-type=c --device-parameter=rtcFrequency,0 --error-limit=1000
' Native builds: routines that need the RTC, that only VM devices have, or that take
' other forms on this chip.
Option Explicit
Dim buf(1 To 4) As Byte

Public Sub Main()
    Dim b As Byte, d As Byte, i As Integer, s As String, l As Long, u As UnsignedInteger
    Call GetDate(i, b, d) ' expect-error: to use "GetDate" in this manner the RTC must be enabled
    Call GetDate(i, b, d, 3)
    i = GetDayOfWeek() ' expect-error: to use "GetDayOfWeek" in this manner the RTC must be enabled
    b = GetDayOfWeek(3)
    l = Timer() ' expect-error: to use "Timer" the RTC must be enabled
    Call DelayUntilClockTick() ' expect-error: to use "DelayUntilClockTick" the RTC must be enabled
    Call GetMicroTime(buf) ' expect-error: to use "GetMicroTime" the RTC must be enabled ' expect-error: "GetMicroTime" parameter 1, array must be at least 5 bytes
    Call StackCheck(True) ' expect-error: "StackCheck" is not available for native mode targets
    u = System.HeadRoom() ' expect-error: "System.HeadRoom" is not available for native mode targets
    Call ADCtoCom1(5, 9600) ' expect-error: "ADCtoCom1" is not available for the atmega328P
    Call TQCmdMode(True) ' expect-error: "TQCmdMode" is not available unless a standard bootloader is present
    i = CType(s, "Integer")
    i = GetADC() ' expect-error: for AVR devices the ADC pin must be specified for "GetADC"

    ' System values that need the RTC or have no native form.
    l = Register.RTCTick ' expect-error: built-in "Register.RTCTick" is not available without an RTC
    b = Register.Trace ' expect-error: built-in "Register.Trace" is not available for native mode targets
    l = Register.CodeSize
    u = Register.BootVersion ' expect-error: built-in "Register.BootVersion" is not available unless a standard bootloader is present
End Sub
