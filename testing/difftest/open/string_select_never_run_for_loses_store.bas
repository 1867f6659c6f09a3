' Open (new, TQ): v13 = "xQ" is printed as "" on TQ. The store of a String survives only
' when no Select Case on a String sits between it and the print with an arm before one
' that is always selected, that arm holding a For loop that never runs and reads v13:
' without the first arm, without the For (its If alone), or with another statement in the
' arm, TQ prints xQ. The native build prints xQ, and so does TQ without useless-code
' removal (--optimize=no-useless-code): that removal drops the store as if nothing read
' it. Reduced from seed 8200477 of the whole-program campaign.
Option Explicit

Public Sub Main()
    Dim v13 As String
    Dim v14 As UnsignedLong
    Dim i17 As Integer
    v13 = "xQ"
    v14 = 14
    Select Case CStr(v14)
    Case "", "B"
    Case Is <= "zy" ' expect-warning(7): this Case will always be selected
        For i17 = 2 To 1 Step 2 ' expect-warning(7): For loop will never be executed
            If (v13 > "") Then
            End If
        Next
    End Select
    Debug.Print ""; v13 ' expect-console: xQ
End Sub
