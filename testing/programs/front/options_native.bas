' vandrel: --no-code --error-limit=1000 --target-device=ATmega2560
' Option forms of a native target with many ports, serial channels and interrupts.
Option CodeType Native
Option CodeType CPP
Option NameStyle Native
Option HeapLimit On
Option MapSymbol "Main" main_entry
Option Console Pin 5 Inverted
Option Console E.1 Inverted
Option AtnChar Off
Option DeviceParameter Name 3 ' expect-error: unrecognized device parameter "Name"
Option Pin 6 tqOutputLow
Option x10Interrupt INT1
Option x10Interrupt INT2
Option x10Interrupt INT3
Option x10Interrupt INT4
Option x10Interrupt INT5
Option x10Interrupt INT6
Option x10Interrupt INT7
Option Debug Com3
Option Debug Com4
Option Debug Com5
Option Debug Com6
Option Debug Com7
Option Debug Com8
Option Debug Com9
Option Debug Com10
Option Debug Com11
Option Debug Com12
Option PortA "00000000"
Option PortD "00000000"
Option PortE "00000000"
Option PortF "00000000"
Option PortG "00000000" ' expect-warning: invalid pin configuration designator for bit 7 ' expect-warning: invalid pin configuration designator for bit 6
Option PortH "00000000"
Option PortJ "00000000"
Option PortK "00000000"
Option PortL "00000000"
Option PortQ "00000000" ' expect-error: PortQ is not valid for target device "atmega2560" (TQFP100)
