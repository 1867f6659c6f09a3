' vandrel: --no-code
' A TQVM program cannot call C.
#import C "headers/plain.h" ' expect-error: the Import directive can only be used with native code devices
