' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --code-type=cpp
' A C++ header's namespace, a reference and default arguments, with the library that
' Option Library brings into the build; a path through the namespace with "::"; an imported
' macro in a condition.
Option Namespaces
Option Library "headers/calc.cpp"
#import "headers/calc.hpp" "#CALC_BASE", "#CALC_UNIT"
#if CALC_BASE <> 7
#error an imported macro is compared wrongly
#endif

Public Sub Main()
    Dim v As Integer
    v = CALC_BASE
    ' A reference is the variable itself: the function changes it.
    Debug.Print "twice "; calc.twice(v); " "; v ' expect-console: twice 15 14
    Debug.Print "add "; calc.add(4); " "; calc::add(4, 5) ' expect-console: add 7 9
    Debug.Print "half "; calc.half(); " "; calc.half(3.0) ' expect-console: half 4.5 1.5
    Debug.Print "unit "; CALC_UNIT ' expect-console: unit 117
End Sub
