// The system variable symbols: how each is made from its row, and the checks of a use
// (availability by language mode and target, the index of a port register).
#include "compiler/routines/builtinvar.h"

#include <cctype>
#include <cstring>

#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Selectors of the values that the compiler supplies or the VM fetches.
enum Selector : int32_t {
    // A row's value column holds one of these when BuiltInSpecialValue is set; in other rows the
    // same column is an address, an offset or a register kind.
    SelClock = 1,
    SelRtcTick = 2,
    SelRamSize = 3,
    SelBootVersion = 4,
    SelCodeSize = 50000,
    SelRamStart = 50001,
    SelRamUsed = 50002,
    SelPersistentStart = 50003,
    SelPersistentSize = 50004,
    SelPersistentUsed = 50005,
    SelRtcTimer = 50006,
    SelConsoleSpeed = 50007,
};

// Null when the block, its compiler or the device is missing, so callers have to test the result.
Device* DeviceOf(const Block* block) {
    Compiler* compiler = block ? block->GetCompiler() : nullptr;
    return compiler ? compiler->GetDevice() : nullptr;
}

bool WritesNative(const Block* block) { return block && IsCCodeType(block->CodeGenKind()); }

// The device has the timer of a timer row. "TimerC0Busy" to "TimerF1Busy" name an ATxmega's
// timers by their port: another chip's timers of the same numbers are no such timers.
bool HasRowTimer(const Device* device, const BuiltInRow* row) {
    // In "TimerC0Busy" the characters at 5 and 6 are 'C' and '0', which makes it a port name;
    // "Timer1Busy" has '1' at 5 and is not. The prefix compare comes first, so neither read goes
    // beyond the end of a shorter name.
    const char* name = row->name;
    const bool byPort = std::strncmp(name, "Timer", 5) == 0 && name[5] >= 'C' &&
                        name[5] <= 'F' && std::isdigit(static_cast<unsigned char>(name[6]));
    if (byPort && !(device->processor && device->processor->family == FamilyATxmega))
        return false;
    return device->IsValidTimer(uint32_t(row->extra) & 15, 15);
}

}  // namespace

bool DeviceRtcEnabled(const Device* device) {
    return device && device->rtcEnabled && device->rtcFrequency != 0;
}

const char* PortRegisterPrefix(uint32_t kind) {
    switch (kind) {
    case 0: return "PORT";
    case 1: return "DDR";
    case 2: return "PIN";
    default: return nullptr;
    }
}

// A row without a minimum firmware asks nothing of the module.
void RequireRowFirmware(const BuiltInRow* row, Block* block) {
    if (!row || !row->minimumFirmware || !block) return;
    if (Module* module = block->GetModule()) module->RequireVersion(row->minimumFirmware);
}

// Returns the number of errors reported. The block is the one that uses the variable, not the one
// that owns it. Apart from the two language tests, which exclude each other, the tests are
// independent, so one use can report several errors. Tests about the device are skipped when there
// is none.
int32_t CheckBuiltInAvailability(Block* block, uint32_t line, Symbol* variable,
                                 const BuiltInRow* row) {
    if (!block || !row) return 0;
    const char* name = variable->Name();
    const int32_t language = block->LanguageMode();
    Device* device = DeviceOf(block);
    int32_t errors = 0;
    auto fail = [&](const char* format, const char* detail = nullptr) {
        errors += ReportAtBlock(block, line, MsgError, format, name, detail);
    };
    if (language == LangBasicX && (row->flags & BuiltInNotBasicX))
        fail("built-in \"%s\" is not available in BasicX mode");
    else if (language == LangVandrel && (row->flags & BuiltInBasicXOnly))
        fail("built-in \"%s\" is only available in BasicX mode");
    if ((row->flags & BuiltInNativeOnly) && device && !device->native)
        fail("\"%s\" is only available for native mode targets");
    if ((row->flags & BuiltInAvrOnly) && device &&
        !(device->processor && device->processor->IsAVR()))
        fail("\"%s\" is only available for AVR-based targets");
    if ((row->flags & BuiltInTimer) && device && !HasRowTimer(device, row))
        fail("built-in \"%s\" is not available for the %s", device->name);
    if ((row->flags & BuiltInSpecialValue) && row->value == SelBootVersion && device &&
        !device->UsesStdBootloader())
        fail("built-in \"%s\" is not available unless a standard bootloader is present");
    if ((row->flags & BuiltInNeedsRtc) && device && !DeviceRtcEnabled(device))
        fail("built-in \"%s\" is not available without an RTC");
    // In native code a row needs a C expression unless its value is a selector; a "*" expression
    // passes this test as well.
    if (WritesNative(block) && !(row->flags & BuiltInSpecialValue) && !row->cExpression)
        fail("built-in \"%s\" is not available for native mode targets");
    return errors;
}

// ---- Compiler-supplied values ----

BuiltInConst::BuiltInConst(const char* name, const BuiltInRow* row, Block* block)
    : Constant(name, row->type, block), row(row) {
    SetIdentifierCheck(false);  // "Register.X" is the system's name, not the user's
    Compiler* compiler = block ? block->GetCompiler() : nullptr;
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    // Such a constant is left without a value here.
    if (!(row->flags & BuiltInSpecialValue) || !device) return;
    // A double takes frequencies, addresses and sizes alike; NewConstant then makes the term in
    // the row's type.
    double value;
    switch (row->value) {
    case SelClock: value = device->clockFrequency; break;
    case SelRtcTick: value = device->rtcFrequency; break;
    case SelRamStart: value = compiler->RamStart(); break;
    case SelRtcTimer: value = device->rtcTimerFrequency; break;
    case SelConsoleSpeed: value = device->consoleSpeed; break;
    case SelPersistentStart:
        if (!device->processor) return;
        value = device->processor->persistentStart;
        break;
    case SelPersistentSize: {
        // The Persistent memory ends with the processor's EEPROM.
        const Processor* processor = device->processor.get();
        if (!processor) return;
        // With 4096 bytes of EEPROM and a start at 32 the size is 4064; a start at or beyond the
        // end gives 0 instead of a negative size.
        value = processor->eepromSize > processor->persistentStart
                    ? processor->eepromSize - processor->persistentStart
                    : 0;
        break;
    }
    // The selectors for code size, RAM used and Persistent used end here: they are known only
    // after the code is placed, and SetBuiltInBuildValues sets them then.
    default: return;
    }
    SetValue(ExprTerm::NewConstant(block, row->type, value), true);
}

BuiltInConst::~BuiltInConst() = default;

// Only a native-value row without a C expression is refused, and only when the using block writes
// native code.
int32_t BuiltInConst::CheckAccess(Block* from, uint32_t line) {
    if (!WritesNative(from) || !(row->flags & BuiltInNativeValue) || row->cExpression) return 0;
    return ReportAtBlock(from, line, MsgError,
                         "built-in \"%s\" is not available for native mode targets", Name());
}

void BuiltInConst::EmitValue(CodeGen* gen, Code* out, int32_t wanted) {
    if (!gen || !out) return;
    // Values known to the compiler are written like those of other constants, and VM code also
    // passes the row's firmware need on to the module. The rest become C text or, in VM code, a
    // placeholder.
    if (!(row->flags & BuiltInNativeValue)) {
        Constant::EmitValue(gen, out, wanted);
        if (!out->IsC()) RequireRowFirmware(row, block);
    } else if (out->IsC()) {
        EmitCValue(out);
    } else {
        EmitVmPlaceholder(out, wanted);
    }
}

// ---- Variables of the runtime ----

BuiltInVar::BuiltInVar(const char* name, const BuiltInRow* row, Block* block)
    : SysVariable(name, ResolveTypeCode(row->type), block), row(row) {
    // The mask is set only for bit-field rows, because the extra column of other rows can be a
    // timer number.
    if (row->flags & BuiltInBitField) SetBitMask(uint8_t(row->extra));
    Compiler* compiler = block ? block->GetCompiler() : nullptr;
    // An offset row is placed from the target's internal RAM base: base 256 and value 20 give
    // address 276. Without a compiler there is no base, and the address stays unset.
    if (!(row->flags & BuiltInRamOffset)) {
        SetAddress(uint32_t(row->value), true);
    } else if (compiler) {
        SetAddress(compiler->InternalRamBase() + uint32_t(row->value), true);
    }
}

BuiltInVar::~BuiltInVar() = default;

int32_t BuiltInVar::CheckAccess(Block* from, uint32_t line) {
    return CheckBuiltInAvailability(from, line, this, row);
}

// ---- Port registers ----

PortPinVar::PortPinVar(const char* name, uint32_t kind, Block* block)
    : SysVariable(name, DtypeByte, block), kind(kind) {
    // The bounds are wider than the pins of a device; CheckIndexing tests a constant pin against
    // the device itself.
    SetSingleDimension(0, 255, true);
    SetDeviceRegister(true);
}

PortPinVar::~PortPinVar() = default;

// The errors of the ordinary index checks are kept and added to. Without a device only those are
// returned.
int32_t PortPinVar::CheckIndexing(Block* block, uint32_t line, ExprList* indexes, int32_t mode) {
    int32_t errors = SysVariable::CheckIndexing(block, line, indexes, mode);
    Device* device = DeviceOf(block);
    if (!device) return errors;
    if (!device->processor || !device->processor->IsValidRegisterKind(kind))
        errors += ReportAtBlock(block, line, MsgError, "%s is not valid for device \"%s\"", Name(),
                                device->name);
    // Only a constant index can be tested here; a pin computed at run time passes unchecked.
    ExprTerm* pin = indexes ? indexes->GetConstValue(0) : nullptr;
    if (pin && IsIntegralValue(pin->TermClass()) && !device->PinHasCapability(pin->Word(), 0))
        errors += ReportAtBlock(block, line, MsgError, "invalid pin number (%u) for device \"%s\"",
                                pin->Word(), device->name);
    // Fetched once, by the first check on a device without the full VM routines, and kept in the
    // symbol.
    if (!sysFunc && !device->HasFullVmRoutines()) sysFunc = SysFunc::Get("$PortAddr", block);
    return errors;
}

// The address may be used only after true. The device is asked last, once the index is known to be
// an integral constant.
bool PortPinVar::ConstAddress(ExprList* indexes, int32_t& address) const {
    Device* device = DeviceOf(block);
    ExprTerm* pin = indexes ? indexes->GetConstValue(0) : nullptr;
    return device && pin && IsIntegralValue(pin->TermClass()) &&
           device->PortRegisterAddress(pin->Word(), kind, address);
}

// ---- Persistent system values ----

BuiltInPersistVar::BuiltInPersistVar(const char* name, const BuiltInRow* row, Block* block)
    : PersistVar(name, row->type, block), row(row) {
    // The place is fixed by the row, and the element size follows from the row's type.
    SetAddress(uint32_t(row->value), true);
    SetElementSize(DataTypeSize(row->type));
}

BuiltInPersistVar::~BuiltInPersistVar() = default;

// Calls Symbol::Check directly and so passes over the checks of PersistVar, as the variable comes
// from a table row and not from a declaration.
int32_t BuiltInPersistVar::Check() { return Symbol::Check(); }

int32_t BuiltInPersistVar::CheckAccess(Block* from, uint32_t line) {
    return CheckBuiltInAvailability(from, line, this, row);
}

// ---- The null argument ----

NullParmVar::NullParmVar(Block* block) : Variable("!!NullParm", DtypeByte, block) {
    // A static Byte array with bounds 1 to 20, fixed at address 0. The name given above must stay
    // equal to NullParmName in the lookup, or the entered symbol would not be found again.
    SetSingleDimension(1, 20, true);
    SetStorageClass(StorageStatic);
    SetAddress(0, true);
}

NullParmVar::~NullParmVar() = default;

void SetBuiltInBuildValues(uint32_t codeSize, uint32_t ramUsed, uint32_t persistentUsed) {
    // Asks without creating: no table means that the program named no built-in, so there is
    // nothing to fill in.
    SymTab* table = GetBuiltInSymTab(false);
    if (!table) return;
    // Full names with the prefix, since the symbols were entered under these.
    const struct {
        const char* name;
        int32_t type;
        uint32_t value;
    } values[] = {{"Register.CodeSize", DtypeULong, codeSize},
                  {"Register.RamUsed", DtypeUInt, ramUsed},
                  {"Register.PersistentUsed", DtypeUInt, persistentUsed}};
    // A name the program never used is not in the table; the lookup gives null, the cast keeps it
    // null, and the value is passed over. The new value is owned by the block that owns the
    // constant, not by the block that used it.
    for (const auto& v : values)
        if (auto* constant = dynamic_cast<BuiltInConst*>(table->Lookup(v.name)))
            constant->SetValue(ExprTerm::NewConstant(constant->GetBlock(), v.type, v.value), true);
}
