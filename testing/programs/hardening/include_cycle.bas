' An include cycle is refused at the Include line that closes it, in the module that
' holds that line.
#include "includes/cycle_next.bas" ' expect-error@cycle_next.bas:3: duplicate module "include_cycle", file "{dir}/includes/../include_cycle.bas"

Public Sub Main()
End Sub
