' vandrel: --no-code
' Statement and expression forms that the other programs leave out, each parsing without
' a word.
Option Explicit
Public Structure Point
    Dim x As Integer
    Dim y As Integer
End Structure
Dim grid(4, 4) As Point
Dim spot As Point
Dim flags As Byte
Dim total As Long
Dim ratio As Single
Dim text As String
Dim ok As Boolean
Dim taskStack(40) As Byte
Public Sub Worker()
End Sub
Public Sub Worker2(ByVal n As Byte)
End Sub
Public Function Pick(ByVal n As Integer) As Integer
    Pick = n
End Function
Public Function Origin() As Point
End Function
Public Sub Main()
    Dim i As Integer, j As Integer
    ok = (i = j) Xor (i < j)
    ok = (i > j) Or (i <> j)
    ok = (i >= j) And (i <= j)
    ok = Not ok
    text = "a" & "b"
    i = i - 1
    i = i Mod 3
    ratio = ratio / 2.5
    i = -i
    i = +i
    ratio = ratio ^ 2
    ratio = 1.5E3
    grid(1, 2).x = 3
    spot.y = grid(1, 2).y
    @flags = 1
    @spot.x = 2
    @grid(1, 1) = spot
    @grid(1, 1).y = 4
    Worker
    Worker2 5
    Call Worker
    Call Worker2(5)
    i = Pick(3)
    i = Origin().x
    i = Origin.x
    flags = @flags
    i = @grid(1, 1).x
    If i = 1 Then
    ElseIf i = 2 Then
    Else
    End If
    Do While i < 3
        i = i + 1
        If i = 2 Then Exit Do
    Loop
    Do Until i = 0
        i = i - 1
    Loop
    Do
    Loop Until i = 0
    Do
    Loop While i > 0
    For i = 1 To 10 Step 2
        If i = 3 Then Exit For
    Next i
    Select Case i
    Case 1, 2
    Case 3 To 5
    Case Is = 6
    Case Is < 7
    Case Is > 8
    Case Is <> 9
    Case Is >= 10
    Case Is <= 11
    Case Else
    End Select
    With spot
        .x = 1
    End With
    With grid(1, 2)
        .y = 2
    End With
    With Register
    End With
    With Module
    End With
    With Option
    End With
    Goto Done
    i = 1: j = 2
Done:
    CallTask Worker, taskStack
    CallTask "Worker", taskStack, 40
    CallTask Worker2(3), taskStack
    CallTask Worker(), taskStack
    Debug.Print
    Debug.Print "a"; "b"
    Debug.Print "a";
    Console.Write("x")
    Console.WriteLine("y")
    #notice "inside a procedure"
    Exit Sub
End Sub
Public Function Leave() As Integer
    Exit Function
End Function
' expect-notice@108: "inside a procedure"
