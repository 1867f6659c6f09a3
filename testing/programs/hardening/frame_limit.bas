' Locals that a frame cannot hold are refused with their real size; those it holds
' count in the task's stack.
Structure Big
    Dim a(1 To 20000) As Long
    Dim b As Long
End Structure

Sub Main() ' expect-error: "Main", the local variables need 64000 bytes, more than the 32767 bytes a frame can hold ' expect-warning(13): task stack for "Main" is too small, 32026 bytes needed, 1280 bytes available
    Dim a(1 To 16000) As Long
    a(1) = 1
    Debug.Print CStr(a(1))
    Call Record()
    Call Fits()
End Sub

Sub Record() ' expect-error: "Record", the local variables need 80004 bytes, more than the 32767 bytes a frame can hold
    Dim s As Big
    s.b = 1
    Debug.Print CStr(s.b)
End Sub

Sub Fits()
    Dim a(1 To 8000) As Long
    a(1) = 1
    Debug.Print CStr(a(1))
End Sub
