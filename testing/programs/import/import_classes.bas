' vandrel: --objects --target-device=ATmega328P --device-parameter=clockFreq,16000000 --code-type=cpp {dir}/headers/shape.cpp
' The classes of a C++ header are the program's: objects are made by the header's
' constructors, their members read and their methods called, a derived class's too.
#import "headers/shape.hpp"

Public Sub Main()
    Dim s As Shape
    Dim q As Square
    Dim c As Integer
    Debug.Print "sides "; s.sides; " twice "; s.twice() ' expect-console: sides 3 twice 6
    Call s.grow(2)
    Debug.Print "grown "; s.sides ' expect-console: grown 5
    c = 5
    Debug.Print "count "; s.count(c); " "; c ' expect-console: count 6 6
    Debug.Print "square "; q.sides; " "; q.area(); " "; q.twice() ' expect-console: square 4 25 8
End Sub
