' vandrel: --no-code
' Console output takes String values; code for the native tool chain has no place in a
' program for the virtual machine (reported where the code block ends).
Option Explicit
Public Sub Main()
    Dim i As Integer, s As String, a(3) As Byte
    Console.Write(i) ' expect-error: expression has type Integer, Console.Write requires a String expression
    Console.WriteLine(s)
    Debug.Print a ' expect-error: parameter 1, use of character array is not supported for VM devices
    ' expect-error@-1: array "a" requires 1 index expression
#c ' expect-error@+2: inline C code can only be used with native mode targets
    int x = 1;
#endc
#asm ' expect-error@+2: inline assembly code can only be used with native mode targets
    nop
#endasm
End Sub
