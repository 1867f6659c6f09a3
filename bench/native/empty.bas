' An empty program: what every program carries (start-up, console, the main task).
Option Explicit

Public Sub Main()
End Sub
