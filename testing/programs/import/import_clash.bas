' vandrel: --target-device=ATmega328P --no-code
' An imported type whose name the module has taken is reported with the header's line; a
' name the header holds is taken for the module, and the message points into the header.
Dim Count As Integer
#import C "headers/count.h" ' expect-error@0: "count" (imported at file "headers/count.h", line 1) is already defined in module "import_clash" at line 4
Public Sub counted() ' expect-error: identifier "counted" is already defined in file "{dir}/headers/count.h" at line 2
End Sub
