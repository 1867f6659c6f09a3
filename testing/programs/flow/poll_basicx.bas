' vandrel: --language=basicx
' The usual main loop of a BasicX program: poll a pin, act on what it reads. The loop
' ends here when the pin was seen high three times.
option explicit
public sub main()
    dim seen as integer
    seen = 0
    call putPin(10, 0)
    do
        if getPin(5) = 0 then
            call putPin(9, 1)
            seen = seen + 1
        end if
        if seen >= 3 then
            exit do
        end if
    loop
    debug.print cstr(seen) ' expect-console: 3
end sub
