' A Bit known to hold 1, less 1, prints 0 on both back ends: the difference of a Bit keeps
' its one bit (the parser's x + (-1) is x + 1 there, which a Bit's sum must cut to its bit
' too). Reduced from seed 8920022 of the whole-program campaign.
Option Explicit

Private Function F37() As Integer
    Dim x39 As Bit
    F37 = 10
    x39 = 1
    Debug.Print "L230 "; CStr((x39 - 1)) ' expect-console: L230 0
End Function

Public Sub Main()
    Dim v52 As Integer
    v52 = F37()
End Sub
