' vandrel: --language=basicx
' BasicX takes the absolute value of a remainder: folded or computed, and on both back
' ends, Mod gives the same value. 1 Mod x is folded only when x is known.
option explicit
private function neg(byval v as integer) as integer
    neg = -v
end function

public sub main()
    dim i as integer, j as integer, x as integer, l as long, r as single
    j = -7
    i = j mod 2
    debug.print cstr(i) ' expect-console: 1
    i = neg(7) mod 2
    debug.print cstr(i) ' expect-console: 1
    l = clng(neg(9)) mod 4
    debug.print cstr(l) ' expect-console: 1
    r = csng(neg(15)) mod 2.0
    debug.print cstr(r) ' expect-console: 1.0
    x = neg(-1)
    i = 1 mod x
    debug.print cstr(i) ' expect-console: 0
    x = -1
    i = 1 mod x
    debug.print cstr(i) ' expect-console: 0
    x = neg(-5)
    i = 1 mod x
    debug.print cstr(i) ' expect-console: 1
end sub
