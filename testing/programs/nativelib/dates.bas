' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' The calendar of the real-time clock: days are numbered from 1 January 1999; a time set
' just before midnight runs over into the next day (a leap day's end). Sunday is day 1 of
' the week. The seconds read back may have gained a tick of the clock.
Option Explicit

Public Sub Main()
    Dim yr As Integer, mo As Byte, dy As Byte, hr As Byte, mi As Byte, sec As Single
    Dim n As UnsignedInteger, y As UnsignedInteger
    Call GetTimestamp(yr, mo, dy, hr, mi, sec)
    Debug.Print CStr(yr); "-"; CStr(mo); "-"; CStr(dy); " "; CStr(hr); ":"; CStr(mi) ' expect-console: 1999-1-1 0:0
    Call PutTimestamp(2024, 2, 29, 23, 59, 59.5)
    Call GetDate(yr, mo, dy)
    Call GetTime(hr, mi, sec)
    Debug.Print CStr(yr); "-"; CStr(mo); "-"; CStr(dy); " "; CStr(hr); ":"; CStr(mi); ":"; CStr(sec >= 59.5 And sec < 59.51); " "; CStr(GetDayOfWeek()) ' expect-console: 2024-2-29 23:59:True 5
    Call Sleep(0.75)
    Call GetTimestamp(yr, mo, dy, hr, mi, sec)
    Debug.Print CStr(yr); "-"; CStr(mo); "-"; CStr(dy); " "; CStr(hr); ":"; CStr(mi); " "; CStr(GetDayOfWeek()) ' expect-console: 2024-3-1 0:0 6

    ' Day numbers and their dates.
    n = GetDayNumber(2024, 2, 29)
    Call GetDate(yr, mo, dy, n + 366)
    Debug.Print CStr(n); " "; CStr(yr); "-"; CStr(mo); "-"; CStr(dy); " "; CStr(GetDayOfWeek(0)) ' expect-console: 9190 2025-3-1 6
    Debug.Print CStr(GetDayOfYear(n, y)); " "; CStr(y); " "; CStr(GetDayNumber(2000, 366)) ' expect-console: 60 2024 730
    Call PutDate(2000, 12, 31)
    Call PutTime(1, 2, 3.0)
    Call GetTime(hr, mi, sec, 3723000)
    Debug.Print CStr(GetDayOfYear(GetDayNumber(2000, 12, 31))); " "; CStr(hr); ":"; CStr(mi); ":"; CStr(sec) ' expect-console: 366 1:2:3.0

    ' Packed as the FAT file system packs them: the date from 1980 on (0 past 2107), the
    ' time in two-second steps.
    Call PutTimestamp(2024, 2, 29, 23, 59, 58.0)
    Debug.Print CStr(GetDateValue()); " "; CStr(GetTimeValue()); " "; CStr(GetTimeValue(3723000)); " "; CStr(GetDateValue(GetDayNumber(2108, 1))) ' expect-console: 22621 49021 2113 0

    ' Time the clock did not count, added: three seconds take it past midnight.
    Call UpdateRTC(3000)
    Call GetTimestamp(yr, mo, dy, hr, mi, sec)
    Debug.Print CStr(yr); "-"; CStr(mo); "-"; CStr(dy); " "; CStr(hr); ":"; CStr(mi); ":"; CStr(Fix(sec)) ' expect-console: 2024-3-1 0:0:1.0
End Sub
