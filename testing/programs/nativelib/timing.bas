' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' Fine times of the clock: micro-time stamps measure a pause (in counts of the clock's
' timer, 4 us each), a sleep and a tone to within a few microseconds; a periodic interval of
' 10 ms paces a loop, a period that is already over is not waited for again.
Option Explicit

Private t1(1 To 5) As Byte
Private t2(1 To 5) As Byte

Public Sub Main()
    Dim us As Long, i As Integer, t As Single
    Call GetMicroTime(t1)
    Call Pause(0.0005)
    us = CLng(GetElapsedMicroTime(t1))
    Debug.Print CStr(us >= 500 And us < 520) ' expect-console: True
    Call GetMicroTime(t1)
    Call Sleep(0.02)
    Call GetMicroTime(t2)
    us = CLng(GetElapsedMicroTime(t1, t2))
    Debug.Print CStr(us >= 19000 And us < 21000) ' expect-console: True

    ' A tone lasts its time and leaves the pin low (D.5 reads D.6 through the
    ' simulated device's wire).
    Call GetMicroTime(t1)
    Call FreqOut(D.6, 1000, 1500, 0.02)
    us = CLng(GetElapsedMicroTime(t1))
    Debug.Print CStr(us >= 20000 And us < 20300); " "; CStr(GetPin(D.5)) ' expect-console: True 0

    Call SetInterval(0.01)
    t = Timer()
    For i = 1 To 5
        Call WaitForInterval(0)
    Next
    t = Timer() - t
    Debug.Print CStr(t >= 0.049 And t < 0.051) ' expect-console: True
End Sub
