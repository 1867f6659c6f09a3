' vandrel: --no-code --target-device=esp8266 --code-type=c --error-limit=1000
' Routines that call back a subroutine of the program check its parameters, one message
' each; an ISR attribute is what a pin-change handler needs (and no ESP8266 routine has).
Option Explicit

Public Sub Main()
    Dim i As Integer
    i = Net.SetCallback(1, Wrong.CodeAddress) ' expect-error: the second parameter to "Net.SetCallback" must be the address of a subroutine taking a four parameters
    i = Net.SetCallback(1, Good.CodeAddress)
    i = Net.SetCallback(1, Mixed.CodeAddress) ' expect-error: parameter 1 of the callback procedure for "Net.SetCallback" must be ByVal Byte ' expect-error: parameter 2 of the callback procedure for "Net.SetCallback" must be ByVal Integer ' expect-error: parameter 3 of the callback procedure for "Net.SetCallback" must be a ByRef Byte array ' expect-error: parameter 4 of the callback procedure for "Net.SetCallback" must be ByVal UnsignedInteger
    Call PinChange.Handler(Wrong.CodeAddress) ' expect-error: the parameter to "PinChange.Handler" must be the address of a subroutine taking a ByVal UnsignedInteger parameter
    Call PinChange.Handler(OnChange.CodeAddress) ' expect-error: the parameter to "PinChange.Handler" must be the address of a subroutine having the ISR attribute
End Sub

Sub Wrong(ByVal a As Byte)
End Sub

Sub Good(ByVal a As Byte, ByVal b As Integer, ByRef c() As Byte, ByVal d As UnsignedInteger)
End Sub

Sub Mixed(ByVal a As Integer, ByVal b As Byte, ByVal c As Byte, ByRef d As UnsignedInteger)
End Sub

Sub OnChange(ByVal pins As UnsignedInteger)
End Sub
