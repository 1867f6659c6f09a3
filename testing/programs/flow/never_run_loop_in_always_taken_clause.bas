' A store read only by a loop that never runs, inside the always-selected Case of a
' Select on a String, and by a print after the Select, is made: the join after the
' Select passes on the version from before the loop, and TQVM code that reads the
' variable finds "xQ" there. Found by the whole-program generator (seed 8200477).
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
