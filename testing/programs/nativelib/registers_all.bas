' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000 --optimize=no-useless-code
' Every Register. name the ATmega328P has, built natively and run in the simulator.
' The registers scripts/library-sweep.sh finds the target taking (the system variable table):
' each is read and, unless read-only or a constant, written back with what was read.
Dim by As Byte, bo As Boolean, ii As Integer, u16 As UnsignedInteger, lg As Long
Dim ul As UnsignedLong, sg As Single, st As String, buf(1 To 40) As Byte
Sub Helper()
End Sub
Sub Main()
    by = Register.AtnChar
    Register.AtnChar = by
    lg = Register.CodeSize
    bo = Register.Console.Echo
    Register.Console.Echo = bo
    by = Register.Console.EOL
    Register.Console.EOL = by
    u16 = Register.Console.Speed
    ul = Register.CPUFrequency
    by = Register.DDR(12)
    Register.DDR(12) = by
    u16 = Register.ExtRamConfig
    Register.ExtRamConfig = u16
    u16 = Register.FaultData
    Register.FaultData = u16
    u16 = Register.FaultData2
    Register.FaultData2 = u16
    by = Register.FaultType
    Register.FaultType = by
    bo = Register.FirstTime
    u16 = Register.HeapEnd
    u16 = Register.HeapFreeList
    bo = Register.IOScaling
    Register.IOScaling = bo
    u16 = Register.PersistentSize
    u16 = Register.PersistentStart
    u16 = Register.PersistentUsed
    by = Register.Pin(12)
    Register.Pin(12) = by
    by = Register.Port(12)
    Register.Port(12) = by
    u16 = Register.RamSize
    u16 = Register.RamStart
    u16 = Register.RamUsed
    by = Register.ResetFlags
    Register.ResetFlags = by
    u16 = Register.RTCDay
    Register.RTCDay = u16
    by = Register.RTCFastTick
    Register.RTCFastTick = by
    u16 = Register.RTCStopWatch
    Register.RTCStopWatch = u16
    lg = Register.RTCTick
    Register.RTCTick = lg
    u16 = Register.RTCTickFrequency
    ul = Register.RTCTimerFrequency
    u16 = Register.RxQueue
    lg = Register.SeedPRNG
    Register.SeedPRNG = lg
    bo = Register.SignOn
    Register.SignOn = bo
    u16 = Register.TaskCurrent
    u16 = Register.TaskMain
    u16 = Register.TaskStackCurrent
    u16 = Register.TaskStackMain
    bo = Register.Timer0Busy
    Register.Timer0Busy = bo
    bo = Register.Timer1Busy
    Register.Timer1Busy = bo
    bo = Register.Timer2Busy
    Register.Timer2Busy = bo
    bo = Register.TimerC0Busy
    Register.TimerC0Busy = bo
    bo = Register.TimerC1Busy
    Register.TimerC1Busy = bo
    bo = Register.TimerD0Busy
    Register.TimerD0Busy = bo
    bo = Register.TimerIOBusy
    Register.TimerIOBusy = bo
    bo = Register.TimerRTCBusy
    Register.TimerRTCBusy = bo
    by = Register.TimerSpeed1
    Register.TimerSpeed1 = by
    by = Register.TimerSpeed2
    Register.TimerSpeed2 = by
    bo = Register.TimerUARTBusy
    Register.TimerUARTBusy = bo
    u16 = Register.TxQueue
    u16 = Register.UserSP
    Register.UserSP = u16
    Debug.Print "sweep done" ' expect-console: sweep done
End Sub
