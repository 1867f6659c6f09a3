' vandrel: --no-code --target-device=ATmega328P --device-parameter=clockFreq,16000000
' A public Inline procedure is copied into other modules' C code, where a Private
' variable of its module cannot be reached.
Option Explicit

Private hidden As Integer
Public shown As Integer

Public Function Peek() As Integer Attribute(Inline) ' expect-error: Public inline procedure "Peek" cannot refer to a private identifier
    Peek = hidden
End Function

Public Function Look() As Integer Attribute(Inline)
    Look = shown
End Function

Private Function Own() As Integer Attribute(Inline)
    Own = hidden
End Function

Public Sub Main()
    hidden = 1
    shown = Peek() + Look() + Own()
End Sub
