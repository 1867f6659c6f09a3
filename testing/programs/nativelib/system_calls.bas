' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' The rest of the system routines, built and linked: the calls that would stop or restart
' the program sit behind a condition that is never true when it runs. An interrupt source
' known only at run time links every handler: the wait for port B's pin changes (its bit 0
' carries a square wave) ends, one for a source the chip lacks returns at once. Then the
' bytes of a Single, the heap's extent, a Double in Persistent memory and a structure's
' String array copied whole.
Option Explicit

Structure Names
    Dim first(1 To 3) As String
End Structure

Public Saved As Persistent Double
Private never As Byte, source As Byte
Private x As Single, w As UnsignedInteger
Private a As Names, b As Names

Private Sub SetUp()
    never = 0
    source = waitPinChangeB
    x = 1.0
    a.first(1) = "one"
    a.first(2) = "two"
    a.first(3) = "three"
End Sub

Public Sub Main()
    Call SetUp()
    If never = 1 Then
        Call CPUsleep(2)
        Call WaitForInterrupt(tqPinLow)
        Call ResetProcessor()
    End If
    Call WaitForInterrupt(&H01, source)
    Call WaitForInterrupt(tqPinFallingEdge, source + 100)
    Debug.Print "woken" ' expect-console: woken
    Debug.Print CStrHex(LoWord(x)); " "; CStrHex(HiByte(x)) ' expect-console: 0000 3f
    ' Bits copied within one word, down and up over themselves; no count, no copy.
    w = &H0F00
    Call BitCopy(MemAddress(w), 2, MemAddress(w), 6, 8)
    Debug.Print CStrHex(w) ' expect-console: 0cf0
    Call BitCopy(MemAddress(w), 0, MemAddress(w), 8, 0)
    Call BitCopy(MemAddress(w), 0, MemAddress(w), 8, -3)
    Debug.Print CStrHex(w) ' expect-console: 0cf0
    w = &H00A5
    Call BitCopy(MemAddress(w), 4, MemAddress(w), 0, 8)
    Debug.Print CStrHex(w) ' expect-console: 0a55
    Debug.Print CStr(System.HeapLimit <= Register.HeapEnd); " "; CStr(Register.RamSize >= 2048) ' expect-console: True True
    Saved = 2.5
    Debug.Print CStr(Saved) ' expect-console: 2.5
    b = a
    a.first(2) = "2"
    Debug.Print b.first(1); b.first(2); b.first(3); " "; a.first(2) ' expect-console: onetwothree 2
End Sub
