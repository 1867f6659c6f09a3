' vandrel: --target-device=TQ24
' A Persistent String declared without a length holds the module's string size (20
' characters unless set); the Persistent variable declared after it is left alone.
Option Explicit
Public ps As Persistent String
Public pn As Persistent Integer

Public Sub Main()
    pn = 7
    ps = "abcdefghij"
    Debug.Print ps; "|"; CStr(pn) ' expect-console: abcdefghij|7
End Sub
