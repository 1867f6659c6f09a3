' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' An interrupt routine's own variables: INT0 (port D bit 2) reacts to each change of the
' pin, which the program drives itself as an output. The routine reads the port into a
' Byte, keeps a comparison in a Boolean and counts down an Integer, and tests each of
' them with If, ElseIf and While; a function that only the routine calls has variables
' of its own too.
Option Explicit

Private Volatile edges As Byte
Private rises As Byte, falls As Byte, highs As Byte, steps As Byte, shifts As Byte
Private ends(1 To 4) As Integer

' Called from the interrupt routine only.
Private Function Halvings(ByVal value As Byte) As Byte
    Dim count As Byte
    count = 0
    While value <> 0
        count = count + 1
        value = value \ 2
    Wend
    Halvings = count
End Function

ISR INT0()
    Dim s As Byte, high As Boolean, n As Integer
    s = Register.PIND And &H04
    high = (s = &H04)
    edges = edges + 1
    If s = &H04 Then
        rises = rises + 1
    ElseIf s = 0 Then
        falls = falls + 1
    End If
    If edges = 1 Then
    ElseIf high Then
        highs = highs + 1
    End If
    n = CInt(edges) * 10
    While n > 0
        steps = steps + 1
        n = n - 7
    Wend
    If edges <= 4 Then ends(edges) = n
    shifts = shifts + Halvings(s)
End ISR

Public Sub Main()
    Dim i As Byte
    Call PutPin(154, tqOutputLow)
    Register.EICRA = &H01 ' any change of INT0
    Register.EIFR = &H01
    Register.EIMSK = &H01
    For i = 1 To 4
        Call PutPin(154, IIf(i Mod 2 = 1, tqOutputHigh, tqOutputLow))
        Do While edges < i
        Loop
    Next
    Register.EIMSK = 0
    Debug.Print CStr(edges); " "; CStr(rises); " "; CStr(falls); " "; CStr(highs); " "; CStr(steps); " "; CStr(shifts) ' expect-console: 4 2 2 1 16 6
    Debug.Print CStr(ends(1)); " "; CStr(ends(2)); " "; CStr(ends(3)); " "; CStr(ends(4)) ' expect-console: -4 -1 -5 -2
End Sub
