' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The console at the speed the program sets: the start-up opens the port at 9600 baud,
' where a terminal at 9600 reads what the program prints and types what it reads.
' expect-input: Ada
Option Explicit
Option ConsoleSpeed 9600

Public Sub Main()
    Dim who As String
    Debug.Print "Your name?" ' expect-console: Your name?
    who = Console.ReadLine()
    Debug.Print "Hello, "; who; "!" ' expect-console: Hello, Ada!
End Sub
