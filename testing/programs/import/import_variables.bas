' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 {dir}/headers/shared.c
' The variables of a C file are the program's: what the C side sets is read, what the
' program sets the C side sees, and an array starts at index 1. The program's own union
' and structure of the header's types go to C whole.
#import C "headers/shared.h"

Dim w As word_t
Dim p As pair

Public Sub Main()
    Debug.Print "counter "; shared_counter ' expect-console: counter 5
    Call shared_bump()
    Debug.Print "bumped "; shared_counter ' expect-console: bumped 6
    shared_counter = 100
    Call shared_bump()
    Debug.Print "set "; shared_counter ' expect-console: set 101
    Debug.Print "table "; shared_table(1); " "; shared_table(3) ' expect-console: table 10 30
    Debug.Print "origin "; shared_origin.x; " "; shared_origin.y ' expect-console: origin 21 2
    w.whole = &H1234
    Debug.Print "low "; w.low; " high "; shared_high(w) ' expect-console: low 52 high 18
    p.a = 3
    p.b = 4
    Debug.Print "pair "; shared_pair_sum(p) ' expect-console: pair 7
End Sub
