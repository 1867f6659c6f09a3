' vandrel: --target-device=TQ24
' A Persistent String declared without a length holds the module's string size (20
' characters unless set); a longer text is cut to what a Persistent string holds, and the
' Persistent variables declared after it are left alone.
Option Explicit
Public ps As Persistent String
Public pn As Persistent Integer
Public pb As Persistent BoundedString(4)
Public pm As Persistent Integer

Public Sub Main()
    pn = 7
    pm = 9
    ps = "abcdefghij"
    Debug.Print ps; "|"; CStr(pn) ' expect-console: abcdefghij|7
    ps = "abcdefghijklmnopqrstuvwxyz"
    pb = "0123456789"
    Debug.Print ps; "|"; CStr(pn) ' expect-console: abcdefghijklmnopqrst|7
    Debug.Print pb; "|"; CStr(pm) ' expect-console: 0123|9
End Sub
