' An expression of a variable whose value is known folds, and its reads give back their
' uses of the store: the code must then not read the variable where it is stored (a step
' by one, x - (-1) or x + 1, is as short as the constant and used to be chosen), or it
' reads what an earlier store left. Each case first stores 7 and prints it, so that a
' dropped store shows as a value computed from 7.
Option Explicit

Private m As Long

Public Sub Main()
    Dim v As Long, i As Integer, u As UnsignedLong, b As Byte, s As Single
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = -1 : v = v - v : v = v
    Debug.Print CStr(v) ' expect-console: 0
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = -1 : v = v + v : v = v
    Debug.Print CStr(v) ' expect-console: -2
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = -1 : v = v - v : v = (v)
    Debug.Print CStr(v) ' expect-console: 0
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = -1 : v = v - v : v = v + 0
    Debug.Print CStr(v) ' expect-console: 0
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = 1 : v = v + v : v = v
    Debug.Print CStr(v) ' expect-console: 2
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = -1 : v = v * v : v = v
    Debug.Print CStr(v) ' expect-console: 1
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = -1 : v = v And v : v = v
    Debug.Print CStr(v) ' expect-console: -1
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = -1 : v = v Or v : v = v
    Debug.Print CStr(v) ' expect-console: -1
    v = 7 : Debug.Print CStr(v) ' expect-console: 7
    v = &H7FFFFFFF : v = v + 1 : v = v
    Debug.Print CStr(v) ' expect-console: -2147483648
    i = 7 : Debug.Print CStr(i) ' expect-console: 7
    i = -1 : i = i - i : i = i
    Debug.Print CStr(i) ' expect-console: 0
    i = 7 : Debug.Print CStr(i) ' expect-console: 7
    i = 32767 : i = i + 1 : i = i
    Debug.Print CStr(i) ' expect-console: -32768
    u = 7 : Debug.Print CStr(u) ' expect-console: 7
    u = 1 : u = u - u : u = u
    Debug.Print CStr(u) ' expect-console: 0
    b = 7 : Debug.Print CStr(b) ' expect-console: 7
    b = 255 : b = b + 1 : b = b
    Debug.Print CStr(b) ' expect-console: 0
    s = 7.0 : Debug.Print CStr(s) ' expect-console: 7.0
    s = -1.0 : s = s - s : s = s
    Debug.Print CStr(s) ' expect-console: 0.0
    m = 7 : Debug.Print CStr(m) ' expect-console: 7
    m = -1 : m = m - m : m = m
    Debug.Print CStr(m) ' expect-console: 0
End Sub
