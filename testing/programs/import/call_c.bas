' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' A program imports its header and calls the functions of a C file: values, a pointer to a
' byte, a pointer to a structure, a float and an enumeration, with the header's macros.
Option Library "headers/device.c"
#import C "headers/device.h" "#DEVICE_LIMIT", "#DEVICE_NAME", "#DEVICE_SCALE"

Dim r As reading_t
Dim buffer(1 To 4) As Byte

Public Sub Main()
    Debug.Print "add "; dev_add(3, 4) ' expect-console: add 7
    Debug.Print "fill "; dev_fill(buffer(1), 4); " "; buffer(4) ' expect-console: fill 4 9
    Debug.Print "scale "; dev_scale(1000, DEVICE_SCALE) ' expect-console: scale 2500
    Call dev_store(r, DEVICE_LIMIT)
    Debug.Print "store "; r.value; " "; r.channel ' expect-console: store 100 2
    Debug.Print "mode "; dev_mode_value(MODE_FAST) ' expect-console: mode 50
    Debug.Print DEVICE_NAME ' expect-console: dev
End Sub
