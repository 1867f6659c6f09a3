' vandrel: --no-code --error-limit=1000
' Each malformed Option form reports its message, once, at its line.
Option UserInit ' expect-error: expected user init routine name following UserInit
Option UserInit Init x ' expect-error: expected end-of-line following user init routine
Option UserPostInit ' expect-error: expected user init routine name following UserPostInit
Option UserPostInit Init x ' expect-error: expected end-of-line following user post-init routine
Option Bogus ' expect-error: unrecognized Option
Option Language Klingon ' expect-error: unrecognized language specified
Option Language BasicX x ' expect-error: expected end-of-line following BasicX
Option Language Vandrel x ' expect-error: expected end-of-line following Vandrel
Option Explicit x ' expect-error: expected end-of-line following Explicit
Option Strict x ' expect-error: expected On, Off, Default or end-of-line following Strict
Option Strict On x ' expect-error: expected end-of-line following On
Option Strict Off x ' expect-error: expected end-of-line following Off
Option Strict Default x ' expect-error: expected end-of-line following Default
Option References x ' expect-error: expected end-of-line following References
Option References On x ' expect-error: expected end-of-line following On
Option References Off x ' expect-error: expected end-of-line following Off
Option Objects x ' expect-error: expected end-of-line following Objects
Option Objects On x ' expect-error: expected end-of-line following On
Option Objects Off x ' expect-error: expected end-of-line following Off
Option Namespaces x ' expect-error: expected end-of-line following Namespaces
Option Namespaces On x ' expect-error: expected end-of-line following On
Option Namespaces Off x ' expect-error: expected end-of-line following Off
Option NameStyle x ' expect-error: expected 'C' or 'Basic' following NameStyle
Option NameStyle Basic x ' expect-error: expected end-of-line following the name style designation
Option Classes x ' expect-error: expected end-of-line following Classes
Option Classes On x ' expect-error: expected end-of-line following On
Option Classes Off x ' expect-error: expected end-of-line following Off
Option Overload x ' expect-error: expected end-of-line following Overload
Option Overload On x ' expect-error: expected end-of-line following On
Option Overload Off x ' expect-error: expected end-of-line following Off
Option CallFunctions x ' expect-error: expected end-of-line following CallFunctions
Option CallFunctions On x ' expect-error: expected end-of-line following On
Option CallFunctions Off x ' expect-error: expected end-of-line following Off
Option SignOn x ' expect-error: expected On, Off, Default or end-of-line following SignOn
Option SignOn On x ' expect-error: expected end-of-line following On
Option SignOn Off x ' expect-error: expected end-of-line following Off
Option SignOn Default x ' expect-error: expected end-of-line following Default
Option AllocStr x ' expect-error: expected On, Off, Default or end-of-line following AllocStr
Option AllocStr On x ' expect-error: expected end-of-line following On
Option AllocStr Off x ' expect-error: expected end-of-line following Off
Option AllocStr Default x ' expect-error: expected end-of-line following Default
Option Base x ' expect-error: expected constant expression following Base
Option Base 1 x ' expect-error: expected end-of-line following Base value
Option StringSize x ' expect-error: expected numeric value following StringSize
Option StringSize 20 x ' expect-error: expected end-of-line following string size value
Option StringSize Default x ' expect-error: expected end-of-line following Default
Option CodeLimit x y ' expect-error: expected numeric value following CodeLimit
Option CodeLimit 10 K x ' expect-error: expected end-of-line following code limit value
Option CodeType x ' expect-error: expected Native or TQVM following CodeType
Option PortPinEncoding x ' expect-error: expected 'On' or 'Off' following PortPinEncoding
Option PortPinEncoding On x ' expect-error: expected end-of-line following On
Option PortPinEncoding Off x ' expect-error: expected end-of-line following Off
Option PortC x ' expect-error: expected configuration string
Option PortC "0011 ' expect-error: missing closing quote
Option Pin 5 x ' expect-error: expected pin configuration
Option Pin 5 tqOutputLow x ' expect-error: expected end-of-line following pin configuration
Option C.5 x ' expect-error: expected pin configuration
Option C.5 tqOutputLow x ' expect-error: expected end-of-line following pin configuration
Option Pin 5 "01 ' expect-error: missing closing quote
Option RedLED x ' expect-error: expected 'On' or 'Off' following LED name
Option RedLED On x ' expect-error: expected end-of-line following LED state
Option DeviceParameter ' expect-error: expected parameter name following DeviceParameter
Option DeviceParameter Clock ' expect-error: expected parameter value following parameter name
Option DeviceParameter Clock Fast x ' expect-error: expected end-of-line following parameter value
Option DeviceParameter Clock 16 x ' expect-error: expected end-of-line following parameter value
Option DeviceParameter Clock "16" x ' expect-error: expected end-of-line following parameter value
Option TargetDevice NoSuchChip ' expect-error: unrecognized target device name ' expect-notice: the device names are listed in the README's device table (section "Which devices")
Option TargetDevice atmega38P ' expect-error: unrecognized target device name ' expect-notice: nearest device names: atmega48P, atmega88P, atmega328P
Option TargetDevice TQ24 x ' expect-error: expected end-of-line following target name
Option TargetDevice atmega165P ' expect-error: unsupported target device
Option TaskStackMargin x ' expect-error: expected numeric value following TaskStackMargin
Option TaskStackMargin 5 x ' expect-error: expected end-of-line following value
Option TaskStackMargin - x ' expect-error: expected numeric value following '-'
Option RamSize ' expect-error: expected constant expression following RamSize
Option RamSize 1024 x ' expect-error: expected end-of-line following constant expression
Option RamStart x ' expect-error: expected numeric value following RamStart
Option RamStart 256 x ' expect-error: expected end-of-line following value
Option RTC x ' expect-error: expected 'On' or 'Off' following RTC
Option RTC On x ' expect-error: expected end-of-line following On
Option RTC Off x ' expect-error: expected end-of-line following Off
Option UartDelay x ' expect-error: expected integral value following UartDelay
Option UartDelay 5 x ' expect-error: expected end-of-line following integral value
Option UserTask ' expect-error: expected task routine name following UserTask
Option UserTask T x ' expect-error: expected end-of-line following task routine name
Option MultiTask x ' expect-error: expected 'On' or 'Off' following MultiTask
Option MultiTask On x ' expect-error: expected end-of-line following On
Option MultiTask Off x ' expect-error: expected end-of-line following Off
Option EmitUserPersistent ' expect-error: expected constant expression or 'Off' following EmitUserPersistent
Option EmitUserPersistent 5 x ' expect-error: expected end-of-line following constant expression
Option EmitUserPersistent Off x ' expect-error: expected end-of-line following 'Off'
Option EmitSystemPersistent x ' expect-error: expected On or Off following EmitSystemPersistent
Option EmitSystemPersistent On x ' expect-error: expected end-of-line following On
Option EmitSystemPersistent Off x ' expect-error: expected end-of-line following Off
Option RxQueueSize ' expect-error: expected constant expression following RxQueueSize
Option TxQueueSize ' expect-error: expected constant expression following TxQueueSize
Option RxQueueSize 20 x ' expect-error: expected end-of-line following constant expression
Option TxQueueSize 20 x ' expect-error: expected end-of-line following constant expression
Option Console x ' expect-error: expected serial channel or pin designator following Console
Option Console Com1 x ' expect-error: expected end-of-line following serial channel designator
Option Console Default x ' expect-error: expected end-of-line following Default
Option Console Pin 5 x ' expect-error: expected "Inverted" or EOL pin designation
Option Console C.5 x ' expect-error: expected "Inverted" or EOL pin designation
Option Console Pin 5 Inverted x ' expect-error: expected end-of-line following "Inverted"
Option Console C.5 Inverted x ' expect-error: expected end-of-line following "Inverted"
Option ConsoleSpeed ' expect-error: expected constant expression following ConsoleSpeed
Option ConsoleSpeed 9600 x ' expect-error: expected end-of-line following constant expression
Option ConsoleSpeed Default x ' expect-error: expected end-of-line following Default
Option Debug x ' expect-error: expected debug channel following Debug
Option Debug Com1 x ' expect-error: expected end-of-line following Debug channel
Option SerialReadStrobe x ' expect-error: expected a pin designator following SerialReadStrobe
Option SerialReadStrobe Pin 5 x ' expect-error: expected end-of-line following strobe pin designator
Option SerialReadStrobe C.5 x ' expect-error: expected end-of-line following strobe pin designator
Option ComChannels ' expect-error: expected constant expression following ComChannels
Option ComChannels 2 x ' expect-error: expected end-of-line following constant expression
Option DefaultISR On x ' expect-error: expected end-of-line following On
Option DefaultISR Off x ' expect-error: expected end-of-line following Off
Option AtnChar ' expect-error: expected constant expression following AtnChar
Option AtnChar 3 x ' expect-error: expected end-of-line following ATN character value
Option AtnChar Default x ' expect-error: expected end-of-line following Default
Option AtnChar Off x ' expect-error: expected end-of-line following Off
Option OCModulateEnable x ' expect-error: expected an integral value following OCModulateEnable
Option OCModulateEnable 1 x ' expect-error: expected end-of-line following integral value
Option x10Interrupt x ' expect-error: expected interrupt designator following X10Interrupt
Option x10Interrupt INT0 x ' expect-error: expected end-of-line following interrupt designator
Option HeapSize ' expect-error: expected constant expression following HeapSize
Option HeapSize 100 x ' expect-error: expected end-of-line following constant expression
Option HeapReserve ' expect-error: expected constant expression following HeapReserve
Option HeapReserve 100 x ' expect-error: expected end-of-line following constant expression
Option HeapLimit ' expect-error: expected constant expression following HeapSize
Option HeapLimit 100 x ' expect-error: expected end-of-line following constant expression
Option HeapLimit On x ' expect-error: expected end-of-line following On
Option HeapLimit Off x ' expect-error: expected end-of-line following Off
Option MainTaskStackSize ' expect-error: expected constant expression following MainTaskStackSize
Option ExtRamConfig ' expect-error: expected On, Off or constant expression following ExtRamConfig
Option ExtRamConfig On x ' expect-error: expected end-of-line following On
Option ExtRamConfig Off x ' expect-error: expected end-of-line following Off
Option ExtRamConfig 5 x ' expect-error: expected end-of-line following expression
Option Include ' expect-error: expected identifier following Include
Option Include Public ' expect-error: expected identifier following Public
Option Include Private ' expect-error: expected identifier following Private
Option Library ' expect-error: expected filename following Library
Option Library "lib" x ' expect-error: expected end-of-line following filename
Option Arduino x ' expect-error: expected directory following Arduino
Option Arduino "dir" x ' expect-error: expected end-of-line following directory
Option MapSymbol ' expect-error: expected identifier following MapSymbol
Option MapSymbol a ' expect-error: expected identifier following mapped symbol
Option MapSymbol a b x ' expect-error: expected end-of-line following identifier
Option MapSymbol "a" ' expect-error: expected identifier following mapped symbol
Option MapSymbol "a" b x ' expect-error: expected end-of-line following identifier
Option MapSymbol "a ' expect-error: missing closing quote
