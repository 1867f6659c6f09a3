' vandrel: --target-device=ATmega328P --code-type=cpp --no-code --import={dir}/headers/geo.hpp
' An import of the command line comes before any module: what it declares belongs to the
' compiler, so a namespace of the same name clashes with no module's symbol.
#import Public "headers/spaces.hpp" ' expect-error: external namespace "geo" clashes with existing symbol
