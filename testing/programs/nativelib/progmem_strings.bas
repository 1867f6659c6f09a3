' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Program-memory Strings natively: a longer text is cut to the String's capacity and the
' program memory after it is left alone, also for the String member of a program-memory
' structure, reached by a constant offset or by an index: it is cut to its own capacity,
' and the member after it is left alone. (Built for a TQ device, the String is set up
' without a capacity and a longer text is stored whole.)
Option Explicit
Structure Entry
    Dim tag As BoundedString(3)
    Dim n As Integer
End Structure
Private short As ProgMem BoundedString(4)
Private mark As ProgMem Integer
Private one As ProgMem Entry
Private entries(1 To 2) As ProgMem Entry

' The texts come as arguments: the compiler cannot cut a constant of its own.
Private Sub Store(ByVal k As Integer, ByVal s As String)
    short = s
    one.tag = s
    entries(k).tag = s
End Sub

Public Sub Main()
    mark = 9
    one.n = 8
    entries(2).n = 7
    Call Store(2, "0123456789")
    Debug.Print short; "|"; CStr(mark) ' expect-console: 0123|9
    Debug.Print one.tag; "|"; CStr(one.n) ' expect-console: 012|8
    Debug.Print entries(2).tag; "|"; CStr(entries(2).n) ' expect-console: 012|7
    short = "abcdefgh"
    Debug.Print short ' expect-console: abcd
End Sub
