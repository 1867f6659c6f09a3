' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Program memory written natively: elements of writable data items of each size, a block
' that spans Flash pages, and a block aimed at the end of program memory, where the code
' that writes Flash lives: it is left alone and the program goes on.
Option Explicit

Dim bytes As ByteVectorDataRW({ 1, 2, 3 })
Dim words As IntegerVectorDataRW({ 10, 20 })
Dim longs As LongVectorDataRW({ 100, 200 })
Dim reals As SingleVectorDataRW({ 1.5, 2.5 })
Private big(1 To 300) As ProgMem Byte

Public Sub Main()
    Dim ram(1 To 300) As Byte, back(1 To 300) As Byte, i As Integer, same As Boolean
    Dim a As Long, b As Byte
    bytes(2) = 77
    words(1) = -1234
    longs(2) = -70000
    reals(1) = 0.25
    Debug.Print CStr(bytes(1)); " "; CStr(bytes(2)); " "; CStr(bytes(3)) ' expect-console: 1 77 3
    Debug.Print CStr(words(1)); " "; CStr(words(2)) ' expect-console: -1234 20
    Debug.Print CStr(longs(1)); " "; CStr(longs(2)) ' expect-console: 100 -70000
    Debug.Print CStr(reals(1)); " "; CStr(reals(2)) ' expect-console: 0.25 2.5
    For i = 1 To 300
        ram(i) = CByte(i Mod 251)
    Next
    a = CLng(big.DataAddress)
    Call PutProgMem(a, ram, 300)
    Call GetProgMem(a, back, 300)
    same = True
    For i = 1 To 300
        If back(i) <> ram(i) Then same = False
    Next
    Debug.Print CStr(same); " "; CStr(big(150)) ' expect-console: True 150
    a = &H7FF8
    Call GetProgMem(a, b, 1)
    Call PutProgMem(a, ram, 4)
    Call GetProgMem(a, back, 1)
    Debug.Print CStr(back(1) = b) ' expect-console: True
End Sub
