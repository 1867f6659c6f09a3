' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (new, native): a Select Case on a String (a call's CStr) with an Exit For in one
' of its cases, inside loops that never run, fails the native build: the C text frees
' "_vv_selectTemp00", which it never declares ("'_vv_selectTemp00' undeclared"). TQVM
' builds and runs it. Reduced from seed 100118 (block by block; not smaller yet).
Option Explicit
Public g1 As Boolean

Private Function F19() As Integer
    F19 = 3
End Function

Public Sub Main()
    Dim v23 As Integer
    Dim i24 As Integer
    Dim i26 As Integer
    Dim i29 As Integer
    For i24 = 4 To 3 Step v23 ' expect-warning(2): possible use of uninitialized variable "v23"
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
