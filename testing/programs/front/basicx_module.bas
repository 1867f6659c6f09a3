' vandrel: --language=basicx
Attribute VB_Name = "basicx_module"
' A BasicX module as the chip maker writes one: its name first; True and False.
Public Sub Main()
    Dim ready As Boolean
    ready = True
    Debug.Print CStr(ready); " "; CStr(Not ready) ' expect-console: True False
End Sub
