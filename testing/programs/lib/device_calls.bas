' vandrel: --no-code --target-device=TQ24
' Calls of the pin, timing, clock, task, serial and memory routines that both back ends
' have, checked here for a VM device; the C build test compiles them for an ATmega328P.
Option Explicit
Private workerStack(1 To 60) As Byte
Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte
Private buf(1 To 4) As Byte

Private Sub Worker()
    Call Yield()
End Sub

Public Sub Main()
    Dim b As Byte, i As Integer, l As Long, u As UnsignedInteger, s As Single, ok As Boolean
    Dim y As UnsignedInteger, m As Byte, d As Byte, h As Byte, mi As Byte
    ' Pins.
    b = ShiftIn(5, 6, 8)
    Call ShiftOut(5, 6, 8, b)
    i = PulseIn(5, 1) + RCtime(5, 1)
    Call PulseOut(5, 0.001, 1)
    Call FreqOut(5, 1000, 2000, 0.5)
    l = CountTransitions(5, 0.1) + CLng(GetADC(13)) + CLng(i)
    Call PutDAC(5, 128, b)
    ' Time and the clock.
    Call Pause(0.01)
    Call SetInterval(0.5)
    Call WaitForInterval(0)
    Call DelayUntilClockTick()
    Call GetDate(y, m, d)
    Call GetTime(h, mi, s)
    Call PutDate(2026, 12, 15)
    Call PutTime(2, 50, 0.0)
    Call GetTimestamp(y, m, d, h, mi, s)
    b = GetDayOfWeek() + CByte(l)
    ' Tasks.
    CallTask "Worker", workerStack
    b = b + StatusTask(workerStack)
    Call ExitTask(workerStack)
    ' Serial channels.
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call DefineCom3(11, 12, &H08)
    Call OpenCom(3, 9600, iq, oq)
    b = b + StatusCom(3)
    Debug.Print CStr(b)
    Call CloseCom(3, iq, oq)
    ' Memories.
    b = PersistentPeek(40)
    Call PersistentPoke(b, 41)
    Call RAMpoke(b, MemAddress(buf))
    u = RAMpeekWord(MemAddress(buf))
    Call GetEEPROM(CLng(u), buf, 4)
    Call PutTime(h, mi, s + CSng(b))
End Sub
