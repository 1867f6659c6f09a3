' vandrel: --target-device=TQ24 --language=basicx
' BasicX has both Boolean constants.
Option Explicit

Public Sub Main()
    Call Show(True) ' expect-console: on
    Call Show(False) ' expect-console: off
End Sub

Private Sub Show(ByVal b As Boolean)
    If b Then
        Debug.Print "on"
    Else
        Debug.Print "off"
    End If
End Sub
