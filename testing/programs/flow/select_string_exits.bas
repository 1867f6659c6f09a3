' A Select Case on a String with a range among its values, left from a case by Exit For,
' Exit Do or Exit Function, in loops that run and in loops that never run: the native
' build frees only the temporaries it declares.
Option Explicit
Public g1 As Boolean
Public v23 As Integer
Public i26 As Integer

Private Function F19() As Integer
    F19 = 3
End Function

Private Function Pick(ByVal k As Integer) As Integer
    Pick = 0
    Select Case CStr(k)
    Case "1" To "2", "7"
        Pick = 1
        Exit Function
    Case "5"
        Pick = 5
    End Select
    Pick = Pick + 10
End Function

Public Sub Main()
    Dim i As Integer
    Dim n As Integer
    Dim i24 As Integer
    Dim i29 As Integer
    n = 0
    For i = 1 To 5
        Select Case CStr(F19() + i)
        Case "5" To "6", "Qy" To "zzB"
            Exit For
        Case Is <> "xB"
            n = n + 1
        End Select
    Next
    Debug.Print CStr(i); " "; CStr(n) ' expect-console: 2 1
    n = 0
    Do
        n = n + 1
        Select Case CStr(n)
        Case "3" To "4"
            Exit Do
        Case "9"
            n = 0
        End Select
    Loop
    Debug.Print CStr(n) ' expect-console: 3
    Debug.Print CStr(Pick(2)); " "; CStr(Pick(5)); " "; CStr(Pick(3)) ' expect-console: 1 15 10
    i29 = 1
    For i24 = 4 To 3 Step v23
        Do While ((i26 < 1) And g1)
            For i29 = 1 To i29 Step (-1)
                Select Case CStr(F19())
                Case "ab" To "b", "Qy" To "zzB"
                    If (i24 < 32767) Then
                        Exit For
                    End If
                Case Is <> "xB", Is > "9B"
                End Select
            Next
        Loop
    Next
    Debug.Print "end" ' expect-console: end
End Sub
