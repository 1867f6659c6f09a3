' vandrel: --no-code --language=basicx
' In BasicX a data address is taken of program-memory data alone.
Option Explicit

Dim x As Integer

Public Sub Main()
    Dim a As Integer
    If x.DataAddress = 0 Then ' expect-error: use of the DataAddress property for "x" is not supported for BasicX
        a = 1
    End If
End Sub
