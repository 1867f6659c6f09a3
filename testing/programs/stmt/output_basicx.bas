' vandrel: --no-code
' BasicX prints String values only, and no character arrays.
Option Language BasicX
Option Explicit
Public Sub Main()
    Dim i As Integer, s As String, a(3) As Byte
    Debug.Print s
    Debug.Print i ' expect-error: expression has type Integer, Debug.Print requires a String expression
    Debug.Print s; i ' expect-error: expression 2 has type Integer, Debug.Print requires a String expression
    Debug.Print a ' expect-error: parameter 1, use of character array is not supported in BasicX mode ' expect-error: array "a" requires 1 index expression
    Debug.Print a(1) ' expect-error: expression has type Byte, Debug.Print requires a String expression
End Sub
