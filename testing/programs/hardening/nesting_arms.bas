' An If with its arms and a Select with its Cases each count as one block: 128 Ifs with
' Else arms inside 128 Selects nest 256 deep, the limit, and run.
Public Sub Main()
    Dim i As Integer
    i = CInt(Register.RTCTick) + 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
Select Case i
Case 1
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
If i > 0 Then
    Debug.Print "deep" ' expect-console: deep
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
Else
    i = 2
End If
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Select
End Sub
