' vandrel: --target-device=TQ24 --language=basicx --no-code
' BasicX mode makes no built-in True: the name goes on to the system names and routines
' and, with nothing of that name there, is undefined. False is made in both modes.
Option Explicit

Public Sub Main()
    Call Show(True) ' expect-error: reference to undefined identifier "True"
    Call Show(False)
End Sub

Private Sub Show(ByVal b As Boolean)
    If b Then
        Debug.Print "on"
    End If
End Sub
