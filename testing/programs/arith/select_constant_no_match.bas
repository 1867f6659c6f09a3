' A Select Case on a typed constant that no Case matches runs its Case Else, or nothing
' without one, whatever the cases' values are: constants the compiler decides, ranges
' below or above the selection, Is tests, values known only at run time. The twins on
' variables compute the same.
Option Explicit

Private Const kB As Byte = 7
Private Const kI As Integer = -5
Private Const kU As UnsignedInteger = 65535
Private Const kL As Long = 0
Private Const kW As UnsignedLong = 2147483648
Private Const kF As Single = 2.5
Private Const kS As String = "m"
Private Const kO As Boolean = False
Private vB As Byte, vI As Integer, vU As UnsignedInteger, vL As Long, vW As UnsignedLong
Private vF As Single, vS As String, vO As Boolean, vX As Integer, vLX As Long

Private Sub SetUp()
    vB = 7
    vI = -5
    vU = 65535
    vL = 0
    vW = 2147483648
    vF = 2.5
    vS = "m"
    vO = False
    vX = 9
    vLX = 9
End Sub

Private Sub Bytes(ByVal v As Byte, ByVal name As String)
    Select Case v
    Case 8 To 20
        Debug.Print name; " range"
    Case Is < 7
        Debug.Print name; " is"
    Case Else
        Debug.Print name; " else"
    End Select
End Sub

Public Sub Main()
    Call SetUp()
    Call Bytes(vB, "VB")
    Select Case kB
    Case 8 To 20 ' expect-warning(7): this Case will never be selected
        Debug.Print "KB range"
    Case Is < 7 ' expect-warning(7): this Case will never be selected
        Debug.Print "KB is"
    Case Else ' expect-warning(7): this Case will always be selected
        Debug.Print "KB else"
    End Select
    ' expect-console: VB else
    ' expect-console: KB else
    Select Case kI
    Case (-9) To (-6) ' expect-warning(7): this Case will never be selected
        Debug.Print "KI low"
    Case vX
        Debug.Print "KI variable"
    Case (-4) To 3 ' expect-warning(7): this Case will never be selected
        Debug.Print "KI high"
    Case Else
        Debug.Print "KI else"
    End Select
    Select Case vI
    Case (-9) To (-6)
        Debug.Print "VI low"
    Case vX
        Debug.Print "VI variable"
    Case (-4) To 3
        Debug.Print "VI high"
    Case Else
        Debug.Print "VI else"
    End Select
    ' expect-console: KI else
    ' expect-console: VI else
    Select Case kU
    Case Is < 17007 ' expect-warning(7): this Case will never be selected
        Debug.Print "KU is"
    Case 57070 To 57071 ' expect-warning(7): this Case will never be selected
        Debug.Print "KU range"
    End Select
    Select Case kL
    Case Is < (-1) ' expect-warning(7): this Case will never be selected
        Debug.Print "KL is"
    Case vLX
        Debug.Print "KL variable"
    End Select
    Debug.Print "no else" ' expect-console: no else
    Select Case kW
    Case Is < 2147483648 ' expect-warning(7): this Case will never be selected
        Debug.Print "KW is"
    Case 1 To 2147483647 ' expect-warning(7): this Case will never be selected
        Debug.Print "KW range"
    Case Else ' expect-warning(7): this Case will always be selected
        Debug.Print "KW else"
    End Select
    Select Case vW
    Case Is < 2147483648
        Debug.Print "VW is"
    Case 1 To 2147483647
        Debug.Print "VW range"
    Case Else
        Debug.Print "VW else"
    End Select
    ' expect-console: KW else
    ' expect-console: VW else
    Select Case kF
    Case 2.6 To 9.0 ' expect-warning(7): this Case will never be selected
        Debug.Print "KF range"
    Case Is <= 2.4 ' expect-warning(7): this Case will never be selected
        Debug.Print "KF is"
    Case Else ' expect-warning(7): this Case will always be selected
        Debug.Print "KF else"
    End Select
    Select Case vF
    Case 2.6 To 9.0
        Debug.Print "VF range"
    Case Is <= 2.4
        Debug.Print "VF is"
    Case Else
        Debug.Print "VF else"
    End Select
    ' expect-console: KF else
    ' expect-console: VF else
    Select Case kS
    Case "a" To "l" ' expect-warning(7): this Case will never be selected
        Debug.Print "KS range"
    Case Is > "n" ' expect-warning(7): this Case will never be selected
        Debug.Print "KS is"
    Case vS & "x"
        Debug.Print "KS variable"
    Case Else
        Debug.Print "KS else"
    End Select
    Select Case vS
    Case "a" To "l"
        Debug.Print "VS range"
    Case Is > "n"
        Debug.Print "VS is"
    Case vS & "x"
        Debug.Print "VS variable"
    Case Else
        Debug.Print "VS else"
    End Select
    ' expect-console: KS else
    ' expect-console: VS else
    Select Case kO
    Case True ' expect-warning(7): this Case will never be selected
        Debug.Print "KO true"
    Case vO
        Debug.Print "KO variable"
    Case Else
        Debug.Print "KO else"
    End Select
    ' expect-console: KO variable
End Sub
