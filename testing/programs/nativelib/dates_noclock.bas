' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The calendar without the real-time clock: dates of day numbers and their packed values
' need no clock, and UpdateRTC has nothing to update.
Option Explicit

Public Sub Main()
    Dim yr As Integer, mo As Byte, dy As Byte
    Call GetDate(yr, mo, dy, 9190)
    Call UpdateRTC(100)
    Debug.Print CStr(yr); "-"; CStr(mo); "-"; CStr(dy); " "; CStr(GetDayOfWeek(9190)); " "; CStr(GetDateValue(9190)) ' expect-console: 2024-2-29 5 22621
End Sub
