' Functions inside expressions: results of every kind, locals of their own, a loop over an
' array passed by reference, calls that change their arguments, String results.
Option Explicit

Private calls As Integer

Private Function Triple(ByVal n As Long) As Long
    Triple = n * 3
End Function

Private Function Half(ByVal x As Single) As Single
    Half = x / 2.0
End Function

Private Function NextByte(ByVal b As Byte) As Byte
    NextByte = b + 1
End Function

' Counts its calls: two calls in one expression are two calls.
Private Function Bumped(ByRef n As Integer) As Integer
    n = n + 1
    calls = calls + 1
    Bumped = n
End Function

Private Function Total(ByRef a() As Integer) As Integer
    Dim k As Integer
    Dim sum As Integer
    sum = 0
    For k = 1 To 3
        sum = sum + a(k)
    Next
    Total = sum
End Function

Private Function Greet(ByVal name As String) As String
    Dim text As String
    text = "hi " & name
    Greet = text
End Function

Private Function Big(ByVal x As Single) As Boolean
    Big = x > 10.0
End Function

Public Sub Main()
    Dim l As Long, s As Single, b As Byte, i As Integer
    Dim arr(1 To 3) As Integer
    l = 5
    l = Triple(l) + Triple(l + 1) - 1
    Debug.Print CStr(l) ' expect-console: 32
    s = 3.0
    s = Half(s) * Half(s + 1.0)
    Debug.Print CStr(s) ' expect-console: 3.0
    b = 4
    b = NextByte(b) + NextByte(NextByte(b))
    Debug.Print CStr(b) ' expect-console: 11
    i = 1
    i = Bumped(i) + Bumped(i)
    Debug.Print CStr(i); " "; CStr(calls) ' expect-console: 5 2
    arr(1) = 4
    arr(2) = 5
    arr(3) = 6
    Debug.Print CStr(Total(arr) * 2 + arr(NextByte(1))) ' expect-console: 35
    If Big(CSng(Total(arr))) Then Debug.Print "big" ' expect-console: big
    If Greet("a") = "hi a" Then Debug.Print "equal" ' expect-console: equal
    Debug.Print CStr(Len(Greet("xy")) + 1) ' expect-console: 6
    Debug.Print Left(Greet("world"), 4) & Mid(Greet("q"), 2, 2) & "|" ' expect-console: hi wi |
    Debug.Print Greet(Greet("b")) ' expect-console: hi hi b
    ' Library routines and functions nested in one another, each String argument held
    ' until its call returns.
    Dim t As String
    t = Left("Abc", 2)
    Debug.Print UCase(Left(Greet(t), 4)) & LCase(Mid(t & "XY", 2, 2)) & Right(Trim(" " & t & " "), 1) ' expect-console: HI Abxb
    If StrCompare(UCase(t & "c"), Greet(LCase(t))) <> 0 Then Debug.Print CStr(Len(Greet(Greet(t)))) ' expect-console: 8
End Sub
