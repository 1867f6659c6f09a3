' A Private variable under a Public alias, named with and without its module's prefix
' (a Nibble array, a Byte array, an Integer, and a Byte under a Private alias): the C
' text names it the same everywhere and declares it in the header, so that the build
' links and another module reaches it through the alias.
Option Explicit
#include "parts/alias_hosts.bas"
Private sb5(0 To 3) As Nibble
Public sw6 As Byte Alias sb5(0)
Private bb(0 To 3) As Byte
Public bw As Integer Alias bb(0)

Public Sub Main()
    sb5(1) = 3
    Debug.Print CStr(sb5(1)); " "; CStr(sw6) ' expect-console: 3 48
    bb(1) = 3
    Debug.Print CStr(bb(1)); " "; CStr(bw) ' expect-console: 3 768
    Call SetHosts()
    Debug.Print CStr(ab); " "; CStr(bx); " "; CStr(nx); " "; CStr(py) ' expect-console: 101 1 3 9
    ab = 0
    bx = 0
    py = 4
    Debug.Print CStr(ab); " "; CStr(bx); " "; CStr(nx); " "; CStr(py) ' expect-console: 0 0 2 4
    Debug.Print HostValues() ' expect-console: 0 2 4
End Sub
