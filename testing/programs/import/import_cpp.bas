' vandrel: --target-device=ATmega328P --code-type=cpp --no-code
' Under C++ a header's namespace becomes the module's; where the module holds the name
' already, the namespace takes it with a leading "$".
Dim geo As Integer
#import "headers/spaces.hpp" ' expect-error: external namespace "geo" clashes with symbol defined in module "import_cpp" at line 4
