' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' A program that prints to and reads its console, with no console option: the chip's
' start-up opens the console's port at 19200 baud (transmitter and receiver on, the
' divisor of that speed), as a terminal on the chip's serial line expects it.
' expect-input: Ada
Option Explicit

Public Sub Main()
    Dim who As String
    Debug.Print "Your name?" ' expect-console: Your name?
    who = Console.ReadLine()
    Debug.Print "Hello, "; who; "!" ' expect-console: Hello, Ada!
End Sub
