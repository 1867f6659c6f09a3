' vandrel: --target-device=ATmega328P --no-code
' A list of names keeps of a header's declarations those named and what they use; a
' macro comes in only when named with "#".
#import C "headers/device.h" dev_add, "#DEVICE_LIMIT"

Public Sub Main()
    Debug.Print CStr(dev_add(1, DEVICE_LIMIT))
    Debug.Print CStr(dev_letter(1)) ' expect-error: reference to undefined identifier "dev_letter"
    Debug.Print DEVICE_NAME ' expect-error: reference to undefined identifier "DEVICE_NAME"
End Sub
