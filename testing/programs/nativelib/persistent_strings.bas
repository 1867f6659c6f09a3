' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Persistent Strings natively: one never written reads empty; a longer text is cut to the
' variable's capacity and the Persistent data after it is left alone, also for the String
' member of a Persistent structure, reached by a constant offset or by an index: it is cut
' to its own capacity, and the member after it is left alone. (Built for a TQ device, the
' String is set up without a capacity and a longer text is stored whole.)
Option Explicit
Structure Entry
    Dim tag As BoundedString(3)
    Dim n As Byte
End Structure
Public fresh As Persistent BoundedString(5)
Public pb As Persistent BoundedString(4)
Public pm As Persistent Integer
Public one As Persistent Entry
Public pk As Persistent Integer
Public entries(1 To 2) As Persistent Entry
Public pl As Persistent Integer
Private known As Persistent BoundedString(2)

Private Sub SetTag(ByVal k As Integer, ByVal s As String)
    entries(k).tag = s
End Sub

Public Sub Main()
    Dim i As Integer
    Debug.Print "["; fresh; "]" ' expect-console: []
    pm = 9
    pk = 8
    pl = 7
    pb = "0123456789"
    Debug.Print pb; "|"; CStr(pm) ' expect-console: 0123|9
    one.n = 5
    entries(2).n = 6
    one.tag = "abcdef"
    Call SetTag(2, "uvwxyz")
    Debug.Print one.tag; "|"; CStr(one.n); "|"; CStr(pk) ' expect-console: abc|5|8
    Debug.Print entries(2).tag; "|"; CStr(entries(2).n); "|"; CStr(pl) ' expect-console: uvw|6|7
    ' The compiler knows what a constant leaves in the String.
    known = "xyz"
    Debug.Print known ' expect-console: xy
End Sub
