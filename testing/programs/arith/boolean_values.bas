' Comparisons used as values are Booleans: they combine with other Booleans by Not, Xor,
' = and <> as truth values.
Option Explicit

Private vO As Boolean, vA As Boolean, vB As Boolean, s1 As String, s2 As String
Private a As Boolean, b As Boolean, i As Integer

Private Sub SetUp()
    vO = True
    vA = True
    vB = False
    s1 = "b"
    s2 = "a"
End Sub

Public Sub Main()
    Dim line As String
    Call SetUp()
    Debug.Print CStr(vO Xor (s1 > s2)); " "; CStr(vO = (s1 > s2)); " "; CStr(Not (vA <> vB)) ' expect-console: False True False
    i = 1
    a = (i And 1) <> 0
    b = (i And 2) <> 0
    Debug.Print CStr((a <> b) = (a Xor b)); " "; CStr((a = b) <> (a Xor b)) ' expect-console: True True
    For i = 1 To 12
        If i Mod 3 = 0 Or i Mod 5 = 0 Then line = line & CStr(i) & ","
    Next
    Debug.Print line ' expect-console: 3,5,6,9,10,12,
    line = ""
    For i = 1 To 12
        If Not (i Mod 3 <> 0 And i Mod 5 <> 0) Then line = line & CStr(i) & ","
    Next
    Debug.Print line ' expect-console: 3,5,6,9,10,12,
End Sub
