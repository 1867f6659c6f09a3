' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 {dir}/headers/device.c
' A program imports its header and calls the functions of the C file named on the command
' line: values, a pointer to a byte, to a structure and to a variable, a structure by
' value, a float, an enumeration and a character, with the header's macros.
#import C "headers/device.h" "#DEVICE_LIMIT", "#DEVICE_NAME", "#DEVICE_SCALE"

Dim r As reading_t
Dim buffer(1 To 4) As Byte

Public Sub Main()
    Dim count As Integer, before As Integer, m As mode
    Debug.Print "add "; dev_add(3, 4) ' expect-console: add 7
    Debug.Print "fill "; dev_fill(buffer(1), 4); " "; buffer(4) ' expect-console: fill 4 9
    Debug.Print "scale "; dev_scale(1000, DEVICE_SCALE) ' expect-console: scale 2500
    Call dev_store(r, DEVICE_LIMIT)
    Debug.Print "store "; dev_read(r) ' expect-console: store 102
    Debug.Print "sum "; dev_sum(r) ' expect-console: sum 1002
    Debug.Print "mode "; dev_mode_value(MODE_FAST) ' expect-console: mode 50
    m = dev_next_mode(MODE_OFF)
    Debug.Print "next "; m; " "; dev_next_mode(m) ' expect-console: next 4 5
    Debug.Print DEVICE_NAME ' expect-console: dev
    Debug.Print "letter "; dev_letter(2) ' expect-console: letter 99
    ' What the function writes through the pointer is the variable's new value.
    count = 21
    Debug.Print "double "; dev_double(count); " "; count ' expect-console: double 21 42
    before = dev_double(count)
    Debug.Print "again "; before; " "; count ' expect-console: again 42 84
End Sub
