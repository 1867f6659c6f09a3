' Blocks nest at most 256 deep in a procedure; the first one deeper refuses the module
' at once, with its line.
Sub Main()
    Dim i As Integer
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10
Do While i < 10 ' expect-error: statements are nested more than 256 blocks deep
i = i + 1
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
Loop
End Sub
