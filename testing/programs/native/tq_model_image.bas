' vandrel: --target-device=TQ24t
' A native TQ model's build writes, beside the record file its boot loader takes, the
' program and its EEPROM as Intel HEX (".hex", ".eep"); the runner runs them in the
' simulator with the chip and the clock that the map's device parameters name.
' expect-input: Ada
Option Explicit
Option SignOn Off

Public Sub Main()
    Dim who As String
    Debug.Print "Your name?" ' expect-console: Your name?
    who = Console.ReadLine()
    Debug.Print "Hello, "; who; "!" ' expect-console: Hello, Ada!
End Sub
