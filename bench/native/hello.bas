' One line on the console.
Option Explicit

Public Sub Main()
    Debug.Print "hello"
End Sub
