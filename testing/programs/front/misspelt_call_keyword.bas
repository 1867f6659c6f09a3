' A statement keyword misspelt, with its line otherwise well formed, reads as a call:
' when no routine has that name, a notice after the error asks after the keyword. A
' routine of that name is called without a question.
Public Sub Main()
    Dim x As Integer
    Whille x < 3 ' expect-error: reference to undefined identifier "Whille" ' expect-notice: is "Whille" a misspelt While?
    Retrun ' expect-error: reference to undefined identifier "Retrun" ' expect-notice: is "Retrun" a misspelt Return?
    Frobnicate x ' expect-error: reference to undefined identifier "Frobnicate"
    Lets x
    Call Wendd(x) ' expect-error: reference to undefined subroutine "Wendd"
End Sub

Sub Lets(ByVal n As Integer)
End Sub
