' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=swUartDivisor,8 --device-parameter=swUartMinSpeed,300 --device-parameter=swUartMaxSpeed,19200
' The console on software channel 3, over the queues the program opens it with: what the
' program prints leaves on port D bit 6 and, over the simulated device's wire to port D
' bit 5, comes back as the console's input. Serial channel 1 (the first hardware port,
' which the simulator shows) then tells what was read.
Option Explicit
Option Console Com3
Option ConsoleSpeed 9600

Private iq(1 To 30) As Byte
Private oq(1 To 30) As Byte
Private iq1(1 To 30) As Byte
Private oq1(1 To 30) As Byte

Public Sub Main()
    Dim s As String, b As Byte
    Call OpenQueue(iq, 30)
    Call OpenQueue(oq, 30)
    Call DefineCom3(D.5, D.6, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Debug.Print "hi"
    s = Console.ReadLine()
    Debug.Print "x"
    b = Console.Read()
    Call OpenQueue(iq1, 30)
    Call OpenQueue(oq1, 30)
    Call OpenCom(1, 19200, iq1, oq1)
    Call PutQueueStr(oq1, "[" & s & "] " & CStr(b) & Chr(13) & Chr(10)) ' expect-console: [hi] 120
    Call CloseCom(1, 0, 0)
End Sub
