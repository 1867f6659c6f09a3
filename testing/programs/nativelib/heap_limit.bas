' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' A heap above a limit: the heap runs from the limit to the top of RAM and the main task's
' stack lies below it, so that strings allocated before a deep call keep their characters
' while the calls' frames, more bytes than the heap holds, come and go.
Option Explicit
Option HeapLimit &H800

Public Sub Main()
    Dim s As String
    Dim i As Integer
    For i = 1 To 12
        s = s & CStr(i)
    Next
    Debug.Print CStr(System.HeapLimit <= Register.HeapEnd); " "; CStr(System.HeapSize) ' expect-console: True 256
    ' The main task's stack starts below the limit: its room reaches down to the static data.
    Debug.Print CStr(System.TaskHeadRoom() < &H800 - &H100); " "; CStr(System.TaskHeadRoom() > &H600 - &H100) ' expect-console: True True
    Debug.Print Nest(6) ' expect-console: x6x5x4x3x2x1x0
    Debug.Print s ' expect-console: 123456789101112
End Sub

Function Nest(ByVal n As Integer) As String
    Dim frame(1 To 8) As Long
    frame(n Mod 8 + 1) = CLng(n)
    Nest = "x" & CStr(frame(n Mod 8 + 1))
    If n > 0 Then Nest = Nest & Nest(n - 1)
End Function
