' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Structures with several String members, alone, in arrays and nested, in Persistent and
' program memory: start-up leaves their data alone (an erased Persistent memory reads all
' ones, program memory what the image gives), and each String member keeps its own capacity.
Option Explicit
Structure Entry
    Dim tag As BoundedString(3)
    Dim n As Byte
    Dim note As BoundedString(2)
End Structure
Structure Nest
    Dim e As Entry
    Dim k As Integer
End Structure
Public one As Persistent Entry
Public rows(1 To 2) As Persistent Entry
Public nests(1 To 2) As Persistent Nest
Private ptab(1 To 2) As ProgMem Entry
Private pnest(1 To 2) As ProgMem Nest

' The texts come as arguments: the compiler cannot cut a constant of its own.
Private Sub Fill(ByVal k As Integer, ByVal s As String)
    one.tag = s
    one.note = s
    rows(k).tag = s
    nests(k).e.note = s
    ptab(k).note = s
    pnest(k).e.tag = s
End Sub

Public Sub Main()
    Debug.Print "["; one.tag; rows(2).note; nests(1).e.tag; ptab(2).tag; pnest(1).e.note; "]" ' expect-console: []
    Debug.Print CStr(one.n); CStr(rows(2).n); CStr(nests(2).k); CStr(ptab(1).n); CStr(pnest(2).k) ' expect-console: 255255-100
    one.n = 4
    rows(2).n = 6
    nests(2).k = 300
    pnest(2).k = -2
    Call Fill(2, "uvwxyz")
    Debug.Print one.tag; "|"; one.note; "|"; CStr(one.n) ' expect-console: uvw|uv|4
    Debug.Print rows(2).tag; "|"; CStr(rows(2).n); "|"; rows(1).tag; "|" ' expect-console: uvw|6||
    Debug.Print nests(2).e.note; "|"; CStr(nests(2).k) ' expect-console: uv|300
    Debug.Print ptab(2).note; "|"; pnest(2).e.tag; "|"; CStr(pnest(2).k) ' expect-console: uv|uvw|-2
End Sub
