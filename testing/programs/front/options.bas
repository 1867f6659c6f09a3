' vandrel: --no-code
' Every Option form that the grammar accepts reaches its action; for the VM device TQ24
' many settings are refused, each at its line.
Attribute VB_Name = "options"
Option Language Vandrel
Option Explicit
Option References
Option References On
Option Classes Off
Option Objects Off
Option Namespaces On
Option NameStyle Basic
Option Overload Off
Option CallFunctions On
Option Strict
Option Strict Default
Option SignOn Off
Option Base 0
Option AllocStr On
Option Stringsize 30
Option Stringsize Default
Option TargetCPU TQ24
Option TaskStackMargin 4
Option TaskStackMargin -2
Option CodeLimit 4096
Option CodeType TQVM
Option PortPinEncoding On
Option PortB "0011XXTT" ' expect-warning: invalid pin configuration designator for bit 3 ' expect-warning: invalid pin configuration designator for bit 2
Option Pin 5 "1"
Option Pin 6 tqOutputLow
Option Pin 7 tqOutputHigh, bxInputPullUp
Option C.5 "0"
Option C.6 tqInputTriState
Option C.7 tqInputPullDown, tqInvertIO, tqOpenDrain ' expect-error: the "TQ24" does not support input with pulldown on pin C.7 ' expect-error: the "TQ24" does not support I/O pin inversion on pin C.7 ' expect-error: the "TQ24" does not support open drain output on pin C.7
Option GreenLED Off
Option GreenLED tqOutputLow
Option YellowLED bxOutputHigh ' expect-error: YellowLED is invalid for target device "TQ24"
Option RTC Off
Option UserInit Setup
Option UserPostInit Later
Option UserTask Worker
Option MultiTask On
Option UartDelay 2
Option PersistentSize 16 ' expect-warning: this Option directive has no effect for the target device TQ24
Option RamSize 2048 ' expect-warning: this Option directive has no effect for the target device TQ24
Option RamStart 256
Option HeapSize 512
Option HeapLimit 4000
Option HeapLimit Off
Option HeapReserve 64
Option MainTaskStackSize 128
Option MapSymbol Main main_entry
Option EmitUserPersistent 1
Option EmitUserPersistent Off
Option EmitSystemPersistent Off
Option RxQueueSize 20 ' expect-error: the Com1 queue sizes may only be specified for native mode targets
Option TxQueueSize 20 ' expect-error: the Com1 queue sizes may only be specified for native mode targets
Option Com1Speed 9600
Option ConsoleSpeed Default
Option Console None ' expect-error: the console channel cannot be redirected for VM devices like the "TQ24"
Option Console Pin 5 ' expect-error: the console channel cannot be redirected to a pin for VM devices like the "TQ24"
Option Console C.5 ' expect-error: the console channel cannot be redirected to a pin for VM devices like the "TQ24"
Option Console Default ' expect-error: the console channel cannot be redirected for VM devices like the "TQ24"
Option Debug Com2
Option SerialReadStrobe Pin 5 ' expect-error: the serial read function is only available for native mode devices
Option SerialReadStrobe C.5 ' expect-error: the serial read function is only available for native mode devices
Option ComChannels 2
Option AtnChar 27
Option AtnChar Default
Option OCModulateEnable 1 ' expect-error: OCModulateEnable is not supported for the target processor "TQ24"
Option x10Interrupt INT0
Option DefaultISR Off
Option DeviceParameter Name Value ' expect-error: unrecognized device parameter "Name"
Option DeviceParameter Name "text" ' expect-error: unrecognized device parameter "Name"
Option ExtRamConfig Off ' expect-error: the target device "TQ24" does not support external RAM configuration
Option ExtRamConfig 3 ' expect-error: the target device "TQ24" does not support external RAM configuration
Option Library "mylib" ' expect-error: the Option Library directive may only be specified for native mode targets
Option Arduino ' expect-error: this Option directive may only be specified for native mode targets
Option Arduino "dir" ' expect-error: this Option directive may only be specified for native mode targets
Option OrigStrTblFmt
Option Include Private Timer8_t ' expect-error: "Timer8_t" is not recognized for the device "TQ24"
#pragma StackUse(12) ' expect-error: the stack use pragma with no name specified must be used within a procedure
#pragma GlobalCallTargets(F: a)
