Public Sub Greet()
    Debug.Print "marked module"
End Sub
