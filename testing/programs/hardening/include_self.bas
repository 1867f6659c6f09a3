' A module that includes itself is refused at its Include line.
#include "include_self.bas" ' expect-error: duplicate module "include_self", file "{dir}/include_self.bas"

Public Sub Main()
End Sub
