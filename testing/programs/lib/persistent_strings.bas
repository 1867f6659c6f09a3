' vandrel: --target-device=TQ24
' A Persistent String declared without a length holds the module's string size: with
' allocated strings (Vandrel's default) the size of an address, behind its length and type
' bytes (persistent_strings_sized.bas: without them). A text that fits is kept, and the
' Persistent variables declared after it are left alone.
Option Explicit
Public ps As Persistent String
Public pn As Persistent Integer
Public pb As Persistent BoundedString(4)
Public pm As Persistent Integer

Public Sub Main()
    Debug.Print CStr(pn.DataAddress - ps.DataAddress) ' expect-console: 4
    pn = 7
    pm = 9
    ps = "ab"
    pb = "0123"
    Debug.Print ps; "|"; CStr(pn) ' expect-console: ab|7
    Debug.Print pb; "|"; CStr(pm) ' expect-console: 0123|9
End Sub
