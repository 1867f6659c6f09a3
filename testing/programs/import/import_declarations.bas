' vandrel: --target-device=ATmega328P --no-code
' A header's functions, macros, enumeration and structure become the module's.
#import C "headers/device.h" "#DEVICE_LIMIT", "#DEVICE_NAME"
#if DEVICE_LIMIT = 100
' expect-notice@+1: the header's limit reached conditional compilation
#notice the header's limit reached conditional compilation
#endif
#if defined(DEVICE_SCALE)
#error a macro the directive did not name was imported
#endif

Dim r As reading_t

Public Sub Main()
    Dim total As Integer
    total = dev_add(3, 4)
    Call dev_store(r, total)
End Sub
