' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Strings of each kind: allocated, fixed (always N characters) and bounded (at most N).
Option Explicit

Private fixed As String * 5
Private bounded As BoundedString(4)
Private names(0 To 2) As String
Private s As String

' The first text is set in another procedure, so that the program compares and joins it.
Private Sub SetUp()
    s = "abc"
End Sub

Public Sub Main()
    Dim t As String
    Call SetUp()
    t = s & "def" & s
    Debug.Print t ' expect-console: abcdefabc
    fixed = "xy"
    Debug.Print "["; fixed; "]" ' expect-console: [xy   ]
    fixed = "longer than five"
    Debug.Print "["; fixed; "]" ' expect-console: [longe]
    bounded = "123456"
    Debug.Print "["; bounded; "]" ' expect-console: [1234]
    If t > s Then Debug.Print "greater" ' expect-console: greater
    If s = "abc" Then Debug.Print "equal" ' expect-console: equal
    If s <> t Then Debug.Print "differs" ' expect-console: differs
    s = s & s
    s = s & s
    Debug.Print s ' expect-console: abcabcabcabc
    t = ""
    Debug.Print "["; t; "]" ' expect-console: []
    names(0) = "zero"
    names(2) = names(0) & "!"
    Debug.Print names(2); names(1); names(0) ' expect-console: zero!zero
End Sub
