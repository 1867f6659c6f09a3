' vandrel: --target-device=TQ24
' Console input, a line or a byte at a time: a line ends at its line feed, a carriage
' return is never part of it, and an empty line reads as one.
' expect-input: hello world
' expect-input: 7x
' expect-input:
' expect-input: last
Option Explicit
Option ConsoleSpeed 19200
Option SignOn Off

Public Sub Main()
    Dim s As String, b As Byte
    s = Console.ReadLine()
    Debug.Print "["; s; "]" ' expect-console: [hello world]
    b = Console.Read()
    Debug.Print CStr(b) ' expect-console: 55
    s = Console.ReadLine()
    Debug.Print "["; s; "]" ' expect-console: [x]
    s = Console.ReadLine()
    Debug.Print "["; s; "]" ' expect-console: []
    s = Console.ReadLine()
    Debug.Print "["; s; "]" ' expect-console: [last]
End Sub
