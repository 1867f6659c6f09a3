' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The console's input with a carriage return as its end-of-line character: the line feed
' after it is skipped. Register.RxQueue and Register.TxQueue name the queues serial
' channel 1 is open over, 0 while it is not. The debug output goes to the console's port.
' expect-input: one
' expect-input: two
Option Explicit
Option ConsoleSpeed 19200
Option SignOn Off

Public Sub Main()
    Dim s As String, t As String
    Register.Console.EOL = 13
    s = Console.ReadLine()
    t = Console.ReadLine()
    Debug.Print "["; s; "]["; t; "] "; CStr(Register.RxQueue); " "; CStr(Register.TxQueue) ' expect-console: [one][two] 0 0
    Call System.DebugInit(0, 0)
    Debug.Print "end" ' expect-console: end
End Sub
