' The hardware DAC's routines, each answering whether it acted.
Option Explicit

Public Sub Main()
    Dim ok As Boolean
    Call OpenDAC(0, 2048, ok)
    Debug.Print CStr(ok)
    Call DAC(0, 4095, ok)
    Call CloseDAC(0, ok)
    Debug.Print CStr(ok)
End Sub
