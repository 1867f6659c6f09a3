' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The console's input, echoed while Console.Echo is on, and with a carriage return as its
' end-of-line character: the line feed after it is skipped. Serial channel 1 opened over
' queues takes the console's input into its receive queue and sends what its transmit
' queue holds; Register.RxQueue and Register.TxQueue name those queues, 0 while it is not
' open over queues. The debug output goes to the console's port.
' expect-input: one
' expect-input: two
' expect-input: three
Option Explicit
Option ConsoleSpeed 19200
Option SignOn Off

Private iq(1 To 30) As Byte
Private oq(1 To 30) As Byte

Public Sub Main()
    Dim s As String
    Register.Console.Echo = True
    s = Console.ReadLine() ' expect-console: one
    Register.Console.Echo = False
    Debug.Print "["; s; "] "; CStr(Register.RxQueue); " "; CStr(Register.TxQueue) ' expect-console: [one] 0 0
    Register.Console.EOL = 13
    Call OpenQueue(iq, 30)
    Call OpenQueue(oq, 30)
    Call OpenCom(1, 19200, iq, oq)
    s = Console.ReadLine()
    Debug.Print "["; s; "] "; CStr(Register.RxQueue = MemAddressU(iq)); " "; CStr(Register.TxQueue = MemAddressU(oq)) ' expect-console: [two] True True
    s = Console.ReadLine()
    Call PutQueueStr(oq, "[" & s & "] queued" & Chr(13) & Chr(10)) ' expect-console: [three] queued
    Call CloseCom(1, 0, 0)
    Call System.DebugInit(0, 0)
    Debug.Print "end" ' expect-console: end
End Sub
