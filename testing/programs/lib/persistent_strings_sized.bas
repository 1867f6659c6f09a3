' vandrel: --target-device=TQ24
' Without allocated strings a Persistent String declared without a length holds the
' module's StringSize (20 unless set), behind its length and type bytes.
Option AllocStr Off
Option Explicit
Public ps As Persistent String
Public pn As Persistent Integer

Public Sub Main()
    Debug.Print CStr(pn.DataAddress - ps.DataAddress) ' expect-console: 22
    pn = 7
    ps = "abcdefghijklmnopqrst"
    Debug.Print ps; "|"; CStr(pn) ' expect-console: abcdefghijklmnopqrst|7
End Sub
