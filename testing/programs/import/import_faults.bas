' vandrel: --target-device=ATmega328P --no-code
' Headers that cannot be imported: imported before, missing, or not C.
#import C "headers/plain.h"
#import C "headers/plain.h" ' expect-error: file "headers/plain.h" has already been imported
#import C Public "headers/plain.h"
#import C "headers/missing.h" ' expect-error: can't open import file "headers/missing.h"
#import C "headers/broken.h" ' expect-error: one or more errors occurred while processing "headers/broken.h"
