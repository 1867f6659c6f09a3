' Literals past their limits: an integer past 32 bits is taken modulo 2^32 with a warning
' (one for the line);
' a real past a Single's range or below its smallest normal value is replaced by 0.0 with
' the data-range warning, whether it is stored or printed.
Option Explicit

Public Sub Main()
    Dim f As Single
    Debug.Print CStr(4294967297); " "; CStr(&H100000005) ' expect-warning: Integer value overflow ' expect-console: 1 5
    f = 1.0E39 ' expect-warning(3): expression produces invalid floating point value (infinity)
    Debug.Print CStr(f) ' expect-console: 0.0
    f = 1.0E-45 ' expect-warning(3): expression produces invalid floating point value (denormal)
    Debug.Print CStr(f); " "; CStr(-1.0E39) ' expect-warning(3): expression produces invalid floating point value (infinity) ' expect-console: 0.0 0.0
End Sub
