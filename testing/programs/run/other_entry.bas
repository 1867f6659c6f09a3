' vandrel: --entry=Begin
' Another entry point compiles to an image, and Main is not required.
Public Total As Integer

Public Sub Begin()
    Total = 3
End Sub
