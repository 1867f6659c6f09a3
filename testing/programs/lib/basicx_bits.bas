' vandrel: --target-device=TQ24 --language=basicx
' BasicX programs number bits and give bit values as plain constants that fit a Byte.
Option Explicit

Public Sub Main()
    Dim x As Byte, l As Long
    x = 0
    Call PutBit(x, 7, 1)
    Call PutBit(x, 0, 1)
    Debug.Print CStr(x); " "; CStr(GetBit(x, 7)); CStr(GetBit(x, 6)) ' expect-console: 129 10
    l = 0
    Call PutBit(l, 31, 1)
    Call PutBit(l, 255 - 247, 1)
    Debug.Print CStr(l) ' expect-console: -2147483392
End Sub
