// The predefined names of the language: built-in constants, system variables, LED pin
// names and library routines. They live in constant tables, sorted by name without
// regard to case, and become symbols only when a lookup first meets a name.
#pragma once

#include <cstdint>

#include "common/util/dtype.h"
#include "compiler/core/scopename.h"

// Result codes of the routine table that depend on the call.
enum RoutineResultCode : int32_t {
    ResultMidAssign = 36,  // the assignment form "*Mid"
    ResultInteger = 45,
    ResultArg1 = 46,  // the type of the first argument
    ResultArg2 = 47,  // the type of the second argument
};

// Flags of the constant, system variable and LED pin rows.
enum BuiltInFlag : uint32_t {
    BuiltInReadOnly = 0x1,
    BuiltInNotBasicX = 0x2,
    BuiltInBasicXOnly = 0x4,
    BuiltInPersistent = 0x10,
    BuiltInBitField = 0x20,  // native code touches only the bits of the extra mask
    BuiltInCompilerValue = 0x40,
    BuiltInNativeValue = 0x80,    // only the native build knows the value ("*")
    BuiltInRamOffset = 0x100,     // the value is an offset into the internal RAM
    BuiltInSpecialValue = 0x200,  // the value selects a special value
    BuiltInLedPin = 0x400,
    BuiltInTimer = 0x800,  // needs the timer numbered by the extra column
    BuiltInNativeOnly = 0x1000,
    BuiltInPortRegister = 0x2000,
    BuiltInTimerAlias = 0x4000,  // stands for a "Timer%uBusy" row of the device
    BuiltInTaskStack = 0x8000,   // native code reads it relative to the task stack
    BuiltInNeedsRtc = 0x10000,
    BuiltInMaskedWrite = 0x20000,  // native writes mask the value with the extra column
    BuiltInCastRead = 0x40000,
    BuiltInAvrOnly = 0x80000,
};

// Flags of the routine rows.
enum LibRoutineFlag : uint32_t {
    LibConstFold = 0x1,  // constant arguments give a constant result
    LibNotBasicX = 0x2,
    LibUnsupported = 0x4,      // never found by a lookup
    LibSideEffects = 0x8,      // a call is never dropped
    LibChangesGlobals = 0x10,  // value tracking forgets the non-local variables
    LibNativeOnly = 0x80,
    LibAvrOnly = 0x100,
    LibEsp8266Only = 0x200,
};

// A row of the constant, system variable and LED pin tables.
struct BuiltInRow {
    const char* name;
    int32_t type;                 // a data type code, or DtypeTargetAddr
    int32_t value;                // constant value, address, offset, selector or LED role
    uint32_t flags;               // BuiltInFlag
    int32_t extra;                // bit mask or timer number of a system variable
    const char* cExpression;      // native form; "*" known only to the native build
    const char* minimumFirmware;  // "major.minor.patch" or null
};

// A row of the library routine table.
struct LibRoutineRow {
    const char* name;
    int32_t routineId;
    int32_t result;  // a data type code, a target type code or RoutineResultCode
    const char* parameterSignature;
    const char* argumentForms;
    uint8_t vmBytes[2];  // appended after the arguments, each when not zero
    const char* cName;
    const char* linkSymbol;
    uint32_t flags;  // LibRoutineFlag
    const char* minimumFirmware;
    const char* enumNames;  // names each ended by NUL, the list by an empty name
};

// Row counts; each table has one more row, the terminator with an empty name.
constexpr uint32_t BuiltInConstCount = 167;
constexpr uint32_t SysVarCount = 64;
constexpr uint32_t LedPinCount = 4;
constexpr uint32_t LibRoutineCount = 344;
// The routine id of the terminator row, one past the last id.
constexpr int32_t LibRoutineIdEnd = 342;

extern const BuiltInRow BuiltInConstTable[BuiltInConstCount + 1];
extern const BuiltInRow SysVarTable[SysVarCount + 1];
extern const BuiltInRow LedPinTable[LedPinCount + 1];
extern const LibRoutineRow LibRoutineTable[LibRoutineCount + 1];

// The row of a name, compared without regard to case; null when the table has none.
const BuiltInRow* FindBuiltInConst(const ScopeName& name);
const BuiltInRow* FindSysVar(const char* name);
const BuiltInRow* FindLedPin(const char* name);
const LibRoutineRow* FindLibRoutine(const ScopeName& name);

// The type a table's type code stands for on the selected target: the floating-point,
// code address, data address and port mask codes become the target's types.
int32_t ResolveTypeCode(int32_t code);
// CDataAddr and CCodeAddr run as the conversion routine of the target's address type.
int32_t ResolveRoutineId(int32_t id);
