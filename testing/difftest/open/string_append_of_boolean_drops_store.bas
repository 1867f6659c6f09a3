' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (item 1's sibling, native only): "v = "1"" followed by "v = v & CStr(g1)", g1 a
' Boolean that the program never writes, loses the first store natively to
' useless-assignment removal: the C text only appends "False" to an empty String and the
' program prints "False" (with --optimize=no-useless-code, and on TQVM: "1False"). A
' String module variable that is never written loses the store the same way ("v = "aB"",
' "v = v & g1" prints "", seed 7700350), and so does CStr of an object's Integer member
' never written (seed 7701139: "v = "A0b"", "v = v & CStr(o.m)" prints "0"); CStr of
' an Integer variable is right. Reduced from seed 100028.
Option Explicit
Public g1 As Boolean

Public Sub Main()
    Dim v As String
    v = "1"
    v = (v & CStr(g1))
    Debug.Print v ' expect-console: 1False
End Sub
