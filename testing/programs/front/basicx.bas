' vandrel: --no-code --error-limit=1000
' A BasicX module: its operators, its declaration rules and its statement limits.
Option Language BasicX
Option TaskStackMargin -2
Dim flag As Boolean
Dim count As Integer
Dim wide As New UnsignedInteger
Dim wider As New UnsignedLong
Dim narrow As UnsignedInteger ' expect-error: "narrow", UnsignedInteger data type must be declared using 'New' keyword for BasicX
Dim kept As New PersistentInteger
Dim keptOld As PersistentInteger ' expect-error: "keptOld", Persistent variable declarations must use the 'New' keyword for BasicX
Dim text As New BoundedString_8
Dim plainText As BoundedString_8 ' expect-error: the bounded string data type must be declared using the 'New' keyword BasicX mode
Dim texts(3) As New BoundedString_8 ' expect-error: arrays of bounded strings are not supported in BasicX mode
Const Limit As Integer = 10
Const Big As UnsignedInteger = 10 ' expect-error: unsigned constants are not allowed
Const Name As String = "x" ' expect-error: string constants are not allowed
Dim taskStack(40) As Byte
Dim table As ByteVectorData ' expect-error: "table", this Program Memory type is only supported in Vandrel language mode
Enum Color
    Red
End Enum
Const Paint As Color = Red ' expect-error: Enum constants are not allowed
Public Sub Worker()
End Sub
Dim late As Integer ' expect-error: Variable may not be declared after the first procedure
Const LateConst As Integer = 1 ' expect-error: Constant may not be declared after the first procedure
Public Sub Main()
    Dim keptHere As New PersistentInteger ' expect-error: "keptHere", PersistentInteger items must be declared at the module level for BasicX
    flag = (count = 1) Xor (count < 2)
    flag = (count > 1) Or (count <> 2)
    flag = (count >= 1) And (count <= 2)
    flag = Not flag
    count = count + 1 - 2 * 3 \ 4 Mod 5
    count = -count
    flag = ("a" & "b") = "ab"
    count = +count
    count = count / 2 ^ 2
    Select Case count
    Case Is = 1
    Case Is < 2
    Case Is > 3
    Case Is <> 4
    Case Is >= 5
    Case Is <= 6
    End Select
    count = 1: count = 2 ' expect-error: multiple statements per line are not supported in BasicX mode
    If flag Then count = 1 ' expect-error: expected end-of-line following 'Then'
    CallTask "Worker", taskStack
    CallTask Worker, taskStack ' expect-error: in BasicX mode the task name must be enclosed in quotes
    CallTask Worker(), taskStack ' expect-error: in BasicX mode the task name must be enclosed in quotes ' expect-error: in BasicX mode the task name cannot be followed by parentheses
    CallTask Worker(1), taskStack ' expect-error: in BasicX mode the task name must be enclosed in quotes ' expect-error: in BasicX mode parameters cannot be passed to the task
    With Register
    End With
    With count ' expect-error: only 'With Register' is supported for BasicX
    End With
End Sub
Public Sub Deep()
    Dim i As Integer
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2
    For i = 1 To 2 ' expect-error: maximum For loop nesting exceeded
    Next
    Next
    Next
    Next
    Next
    Next
    Next
    Next
    Next
    Next
    Next
    Do
    Do
    Do
    Do
    Do
    Do
    Do
    Do
    Do
    Do
    Do ' expect-error: maximum Do loop nesting exceeded
    Loop
    Loop
    Loop
    Loop
    Loop
    Loop
    Loop
    Loop
    Loop
    Loop
    Loop
End Sub
