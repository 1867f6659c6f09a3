' Strings: 60 appends, a scan for one character through Mid, two searches. The work
' between the two writes of GPIOR0 is what the benchmark counts.
Option Explicit

Public Sub Main()
    Dim s As String, i As Byte, count As Byte, first As Byte, second As Byte
    Register.GPIOR0 = 1
    s = ""
    For i = 1 To 20
        s = s & "AB"
        s = s & "CDE"
        s = s & "F"
    Next
    count = 0
    For i = 1 To CByte(Len(s))
        If Mid(s, i, 1) = "E" Then
            count = count + 1
        End If
    Next
    first = StrFind(s, "EFA")
    second = StrFind(s, "FAB", 100)
    Register.GPIOR0 = 2
    Debug.Print "length "; CStr(Len(s)); " E "; CStr(count); " found "; CStr(first); " "; CStr(second)
End Sub
