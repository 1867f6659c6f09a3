' vandrel: --target-device=ATmega328P --no-code
' An imported type whose name the module has taken is reported with the header's line.
Dim Count As Integer
#import C "headers/count.h" ' expect-error@0: "count" (imported at file "headers/count.h", line 1) is already defined in module "import_clash" at line 3
