' A procedure's address read into variables of two widths: the same number, the one the
' procedure is placed at (not zero), whether it is read whole or through a conversion.
Sub Deep()
    Debug.Print "deep"
End Sub

Sub Main()
    Dim target As Long
    Dim w As UnsignedInteger
    target = @Deep
    w = CUInt(@Deep)
    Debug.Print CStr(target > 0); " "; CStr(target = CLng(w))   ' expect-console: True True
    Deep                                                          ' expect-console: deep
End Sub
