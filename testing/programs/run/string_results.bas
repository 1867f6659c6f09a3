' A String function that builds its result from its own value, called again and again:
' each call reads the result as it stands and hands it over once, at its end.
Option Explicit

Private Function Stars(ByVal n As Byte) As String
    Dim i As Byte
    Stars = ""
    For i = 1 To n
        Stars = Stars & "*"
    Next
End Function

Private Function Framed(ByVal s As String) As String
    Framed = "[" & s
    If Len(Framed) > 3 Then
        Framed = Framed & "]"
        Exit Function
    End If
    Framed = Framed & Framed & "]"
End Function

Public Sub Main()
    Dim i As Byte
    For i = 1 To 3
        Debug.Print Stars(i); " "; Framed(Stars(i))
    Next
    ' expect-console: * [*[*]
    ' expect-console: ** [**[**]
    ' expect-console: *** [***]
    Debug.Print CStr(Len(Stars(60))) ' expect-console: 60
End Sub
