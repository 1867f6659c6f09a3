' The faults of an item's Source call.
Option Explicit

Dim listed As ByteVectorData({ 1, 2 })
Dim missing As ByteVectorData ' expect-error: Program Memory item "missing" has no initialization
Dim twice As ByteVectorData ' expect-error: Program Memory item "twice" has no initialization

Public Sub Main()
    Call listed.Source("data/readings.txt") ' expect-error: an initializer for "listed" has already been specified
    Call missing.Source() ' expect-error: an initialization file must be specified for the missing.Source method
    Call twice.Source("data/readings.txt", "data/names.txt") ' expect-error: a single string parameter must be specified for the twice.Source method
End Sub
