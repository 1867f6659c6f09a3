' vandrel: --target-device=ATmega328P --no-code --diag+=0x10000
' With the quiet diagnostic bit an imported name that is taken is left out silently.
Dim Count As Integer
#import C "headers/count.h"
