' vandrel: --target-device=ATmega328P --no-code
' A C++ header's namespaces and classes cannot become C.
#import "headers/spaces.hpp" ' expect-error: external namespace "geo::" cannot be imported with C code type selected ' expect-error: external class "Shape" cannot be imported with C code type selected
