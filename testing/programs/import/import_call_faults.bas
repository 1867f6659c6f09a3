' vandrel: --target-device=ATmega328P --no-code
' Calls of imported functions are checked as every call is: a pointer takes a variable of
' its type, and the count of arguments is the header's.
#import C "headers/device.h"

Dim count As Integer
Dim sample As reading_t

Public Sub Main()
    Call dev_store(5, 1) ' expect-error: subroutine "dev_store" parameter 1, constants cannot be passed by reference
    Call dev_store(count, 1) ' expect-error: subroutine "dev_store", type conflict parameter 1, formal:reading, actual:Integer
    Call dev_store(sample, 1, 2) ' expect-error: subroutine "dev_store" requires 2 parameters, 3 provided
    Call dev_store(sample, 1)
End Sub
