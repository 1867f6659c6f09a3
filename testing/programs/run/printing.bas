' Arithmetic of each numeric type: the results as the console prints them.
Option Explicit

Public Sub Main()
    Dim b As Byte, k As Integer, l As Long, u As UnsignedInteger, ul As UnsignedLong
    Dim s As Single, d As Double, f As Boolean
    b = 200
    b = b + 55
    Debug.Print b ' expect-console: 255
    b = b + 1
    Debug.Print b ' expect-console: 0
    k = -300
    k = k * 3 \ 2
    Debug.Print k ' expect-console: -450
    Debug.Print k Mod 7; " "; k \ 7 ' expect-console: -2 -64
    k = 32767
    k = k + 1
    Debug.Print k ' expect-console: -32768
    l = 100000
    l = l * 7 - 1
    Debug.Print l ' expect-console: 699999
    l = -l \ 1000
    Debug.Print l ' expect-console: -699
    u = 60000
    u = u + 5535
    Debug.Print u ' expect-console: 65535
    ul = 4000000000
    ul = ul \ 3
    Debug.Print ul ' expect-console: 1333333333
    s = 1.5
    s = s * 4.0 - 0.25
    Debug.Print s ' expect-console: 5.75
    s = s / 4.0
    Debug.Print s ' expect-console: 1.4375
    d = 0.1
    d = d * 3.0
    Debug.Print d ' expect-console: 0.3
    f = k < 0
    Debug.Print f ' expect-console: True
    f = (u And &H0F) = 5
    Debug.Print f ' expect-console: False
    k = &H0F0F
    Debug.Print (k Or &HF000) Xor &H00FF ' expect-console: -16
End Sub
