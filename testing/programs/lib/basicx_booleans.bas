' vandrel: --target-device=TQ24 --language=basicx
' True and False are the Boolean constants in BasicX mode as in Vandrel mode.
Option Explicit

Public Sub Main()
    Call Show(True) ' expect-console: on
    Call Show(False)
End Sub

Private Sub Show(ByVal b As Boolean)
    If b Then
        Debug.Print "on"
    End If
End Sub
