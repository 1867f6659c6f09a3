' vandrel: --language=pbasic
' Every stamp other than the BS2 is refused alike.
' {$STAMP BS2px}
' expect-error@-1: only the BS2 target is currently supported
' {$STAMP BS2pe}
' expect-error@-1: only the BS2 target is currently supported
' {$STAMP BS2e}
' expect-error@-1: only the BS2 target is currently supported
' {$STAMP BS2sx}
' expect-error@-1: only the BS2 target is currently supported
' {$STAMP BS2}
END
