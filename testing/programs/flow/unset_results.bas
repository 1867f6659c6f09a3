' vandrel: --objects
' A Function whose result no path sets, or only some paths set, returns 0 (False, an
' empty String) on every back end, and the warning says so.
Option Explicit
Class Meter
    Public level As Integer
    Public Function Reading() As Long
        level = level + 1
    End Function ' expect-warning(2): "Reading", not all paths set the return value
End Class
Dim m As Meter

Function NoSet(ByVal a As Integer) As Integer
    Dim t As Integer
    t = a + 1
End Function ' expect-warning(2): "NoSet", not all paths set the return value

Function NoSetL() As Long
End Function ' expect-warning(2): "NoSetL", the return value is not set

Function NoSetS() As String
End Function

Function NoSetB() As Boolean
End Function ' expect-warning(2): "NoSetB", the return value is not set

Function NoSetF() As Single
End Function ' expect-warning(2): "NoSetF", the return value is not set

Function NoSetY() As Byte
End Function ' expect-warning(2): "NoSetY", the return value is not set

Function Sometimes(ByVal a As Integer) As Integer
    If a > 0 Then
        Sometimes = 5
    End If
End Function ' expect-warning(2): "Sometimes", not all paths set the return value

Function LeftEarly(ByVal a As Long) As Long
    If a < 0 Then Exit Function
    LeftEarly = a * 2
End Function

' Dirties the stack where the next call's result lies.
Function Noise(ByVal a As Long) As Long
    Dim x As Long, y As Long
    x = a * 3
    y = x + 7
    Noise = y
End Function

Sub Main()
    Dim r As Long
    r = Noise(1000)
    Debug.Print CStr(NoSet(3)); " "; CStr(NoSetL()); " ["; NoSetS(); "] "; CStr(NoSetB()); " "; CStr(NoSetF()); " "; CStr(NoSetY()) ' expect-console: 0 0 [] False 0.0 0
    r = Noise(-5)
    Debug.Print CStr(Sometimes(1)); " "; CStr(Sometimes(0)) ' expect-console: 5 0
    r = Noise(99999)
    Debug.Print CStr(LeftEarly(4)); " "; CStr(LeftEarly(-4)) ' expect-console: 8 0
    r = Noise(12345)
    Debug.Print CStr(m.Reading()); " "; CStr(m.level) ' expect-console: 0 1
End Sub
