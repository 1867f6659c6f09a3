' greet.bas - reads a name from the console and greets it.
Option Explicit
Option ConsoleSpeed 19200
Option SignOn Off

Public Sub Main()
    Dim who As String
    Debug.Print "Your name?"
    who = Console.ReadLine()
    Debug.Print "Hello, "; who; "!"
End Sub
