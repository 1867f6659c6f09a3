' vandrel: --target-device=ATmega328P --no-code
' A program imports its header and calls the functions of a C file: values, a pointer to a
' byte, a pointer to a structure, a float and an enumeration, with the header's macros.
' Every call passes the checks; what it prints comes with native runs of test programs.
Option Library "headers/device.c"
#import C "headers/device.h" "#DEVICE_LIMIT", "#DEVICE_NAME", "#DEVICE_SCALE"

Dim r As reading_t
Dim buffer(1 To 4) As Byte

Public Sub Main()
    Debug.Print "add "; dev_add(3, 4)
    Debug.Print "fill "; dev_fill(buffer(1), 4); " "; buffer(4)
    Debug.Print "scale "; dev_scale(1000, DEVICE_SCALE)
    Call dev_store(r, DEVICE_LIMIT)
    Debug.Print "store "; dev_read(r)
    Debug.Print "mode "; dev_mode_value(MODE_FAST)
    Debug.Print DEVICE_NAME
End Sub
