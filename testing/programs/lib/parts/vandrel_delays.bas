' A Vandrel module of a compilation that also holds a BasicX module: its call makes the
' routine, which the BasicX module must still not reach.
Option Explicit

Public Sub Wait100()
    Call DelayCycles(100)
End Sub
