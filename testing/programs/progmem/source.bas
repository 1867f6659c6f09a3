' A data file named by the items' Source calls.
Option Explicit

Dim readings As IntegerVectorData
Dim again As IntegerVectorData

Public Sub Main()
    Call readings.Source("data/readings.txt")
    Call again.Source("data/readings.txt")
    Debug.Print CStr(readings(1)); " "; CStr(again(4)) ' expect-console: 16 -1
End Sub
