' String variables and their concatenation. The first value is set in another
' procedure, so that the program joins the strings rather than the compiler.
Option Explicit

Private s As String
Private codes(1 To 3) As Byte

Private Sub SetUp()
    s = "ab"
    codes(1) = 88
    codes(2) = 89
    codes(3) = 90
End Sub

Public Sub Main()
    Dim t As String
    Call SetUp()
    t = s & "cd"
    Debug.Print t ' expect-console: abcd
    If t = "abcd" Then Debug.Print "compare ok" ' expect-console: compare ok
    Debug.Print s; " and "; t ' expect-console: ab and abcd
    ' MakeString takes its characters from memory, here the bytes of arrays.
    Dim local(1 To 2) As Byte
    local(1) = 49
    local(2) = 50
    Debug.Print MakeString(MemAddress(codes) + 1, 2); MakeString(MemAddress(local), 2) ' expect-console: YZ12
End Sub
