' vandrel: --no-code
' Malformed #include, #include_path and #import lines, and files that cannot be found.
#include ' expect-error: expected quoted filename following '#include'
#include C ' expect-error: expected quoted filename following language identifier
#include "f.bas" x ' expect-error: expected end-of-line following filename
#include C "f.c" x ' expect-error: expected end-of-line following filename
#include "f.bas ' expect-error: missing closing quote
#include C "f.c ' expect-error: missing closing quote
#include_path ' expect-error: expected quoted path list following '#include_path'
#include_path "inc" x ' expect-error: expected end-of-line following include path list
#include_path "inc ' expect-error: missing closing quote
#import ' expect-error: expected 'Public', 'Private' or quoted filename following '#import'
#import C ' expect-error: expected 'Public', 'Private' or quoted filename following 'C'
#import Public ' expect-error: expected quoted filename following 'Public'
#import C Public ' expect-error: expected quoted filename following 'Public'
#import Private ' expect-error: expected quoted filename following 'Private'
#import C Private ' expect-error: expected quoted filename following 'Private'
#import "h.h" , ' expect-error: expected identifier list following filename
#import C "h.h" , ' expect-error: expected identifier list following filename
#import Public "h.h" , ' expect-error: expected identifier list following filename
#import C Public "h.h" , ' expect-error: expected identifier list following filename
#import "h.h ' expect-error: missing closing quote
#import Public "h.h ' expect-error: missing closing quote
#import C "h.h ' expect-error: missing closing quote
#import C Public "h.h ' expect-error: missing closing quote
#include "no_such_file.bas" ' expect-error: can't locate file "no_such_file.bas"
#include Pascal "x.p" ' expect-error: unrecognized language designator "Pascal"
#import "h.h" f ' expect-error: the Import directive can only be used with native code devices
#import Pascal "h.h" ' expect-error: unrecognized language designator "Pascal" ' expect-error: the Import directive can only be used with native code devices
#import Public "h.h" f, "g" ' expect-error: the Import directive can only be used with native code devices
#import C Private "h.h" ' expect-error: the Import directive can only be used with native code devices
#import "" ' expect-error: no filename specified with the Import directive
#if Sleep ' expect-error: invalid use of subroutine "Sleep" in expression
#endif
#if Asc ' expect-error: syntax error, missing left parenthesis in expression following "Asc"
#endif
#if Len("ab", 3) = 2 ' expect-error: function "Len" requires 1 parameter, 2 provided
#endif
