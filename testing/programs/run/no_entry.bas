' A program needs its entry point, Main unless --entry= names another.
Public Sub Start()
End Sub
' expect-error@0: Cannot find the entry point public Sub "Main"
