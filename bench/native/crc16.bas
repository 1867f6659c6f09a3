' CRC-16 (polynomial &HA001, reflected) bit by bit over 64 bytes.
Option Explicit

Private block(0 To 63) As Byte

Public Sub Main()
    Dim i As Byte, n As Byte, crc As UnsignedInteger
    For i = 0 To 63
        block(i) = i Xor &H5A
    Next
    Register.GPIOR0 = 1
    crc = &HFFFF
    For i = 0 To 63
        crc = crc Xor CuInt(block(i))
        For n = 1 To 8
            If (crc And 1) <> 0 Then
                crc = Shr(crc, 1) Xor &HA001
            Else
                crc = Shr(crc, 1)
            End If
        Next
    Next
    Register.GPIOR0 = 2
    Debug.Print "crc "; CStr(crc)
End Sub
