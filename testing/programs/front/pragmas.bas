' vandrel: --no-code
' Pragmas that take effect: warning switches with push and pop, stack use, call-target
' lists at module level, in a procedure and for the whole program.
#pragma Warning(unused-var: Off; 3: Default; Push; Pop)
#pragma Warning(40: On)
#pragma StackUse(F: 20)
#pragma CallTargets(F: G, "H")
#pragma GlobalCallTargets(F: G)

Public Sub Main()
#pragma StackUse(30)
#pragma CallTargets(Main: F)
End Sub

' The procedures the lists name: F is reached through its address.
Public FAddress As UnsignedInteger
Public Sub F() Based FAddress
End Sub

Public Sub G()
End Sub

Public Sub H()
End Sub
