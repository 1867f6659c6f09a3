' vandrel: --no-code
' Conditions of If, Do, Loop and While must be Boolean; in this mode a Bit will do.
Option Explicit
Public Sub Main()
    Dim i As Integer, s As String, f As Single, bt As Bit, b As Boolean
    If i Then ' expect-error: conditional requires a Boolean or Bit expression
    ElseIf s Then ' expect-error: conditional requires a Boolean or Bit expression
    ElseIf b Then
    End If
    If bt Then i = 1
    Do While f ' expect-error: conditional requires a Boolean or Bit expression
    Loop
    Do
    Loop Until s ' expect-error: conditional requires a Boolean or Bit expression
    While i ' expect-error: conditional requires a Boolean or Bit expression
    Wend
    Do Until undefinedName ' expect-error: reference to undefined identifier "undefinedName"
    Loop
    If b Then
    Else
    ElseIf b Then ' expect-error: 'ElseIf' clause must appear before 'Else' clause
    End If
End Sub
