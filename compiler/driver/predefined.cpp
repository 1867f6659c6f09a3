/*
 * Supplies the constants a module can use without declaring them: a fixed table of option
 * constants, pin constants, and compiler-wide constants held in constantsTable. A request for an
 * option's value goes from the constant's GetValue to OptionConstantValue, which asks the module,
 * then the compiler's settings, then the device, and OptionTerm turns the answer into an
 * expression term. Each constant owns the last term it built, so a term lives until the next
 * request or the end of the constant. DefineModuleConstants copies the compiler-wide constants
 * into one module, so a constant has to be defined before that call for the module to see it.
 */
#include "compiler/driver/predefined.h"

#include <cstdio>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/front/sourcereader.h"
#include "compiler/target/device.h"
#include "compiler/tree/term.h"

namespace {

// Option ids of the table below.
enum OptionId : int32_t {
    // An id ties a row of OptionConstants to one case in ModuleValue, SettingValue or DeviceValue.
    // Several rows may share an id: ConsoleSpeed and Com1Speed both carry 1 and so always give the
    // same value.
    IdAtnChar = 0,
    IdConsoleSpeed = 1,
    IdConsoleChannel = 2,
    IdConsolePin = 3,
    IdPortPinEncoding = 4,
    IdOverload = 5,
    IdObjects = 6,
    IdBase = 7,
    IdStrict = 8,
    IdLanguage = 9,
    IdStringSize = 10,
    IdAllocStr = 11,
    IdTargetDevice = 12,
    IdFamily = 13,
    IdPackage = 14,
    IdProcessor = 15,
    IdCodeLimit = 16,
    IdTargetCode = 17,
    IdNativeCodeType = 18,
    IdClassType = 19,
    IdOptFlags = 20,
    IdOptimize = 21,
    IdHeapSize = 22,
    IdHeapReserve = 23,
    IdHeapLimit = 24,
    IdMainTaskStackSize = 25,
    IdExtRamAble = 26,
    IdExtRamEnabled = 27,
    IdTargetIsTQ = 28,
    IdTargetIsAVR = 29,
    IdRtcEnabled = 30,
    IdConsoleOpen = 31,
    IdComChannels = 32,
    IdTimerRtc = 33,
    IdTimerIo = 34,
    IdTimerUart = 35,
};

// Carries the bare bits; the type comes in later, when OptionTerm builds the term with the row's
// dataType.
OptionValue Number(uint32_t value) { return {OptionValue::Number, value, {}}; }

OptionValue Boolean(bool value) { return {OptionValue::Boolean, value ? 1u : 0u, {}}; }

// A null text becomes "" because a std::string cannot be built from null. The kind is still Text,
// so the constant has an empty string as its value, which differs from having none.
OptionValue Text(const char* text) { return {OptionValue::Text, 0, text ? text : ""}; }

// The text is copied into the OptionValue before the local name goes out of scope, so the result
// does not lean on it.
OptionValue TimerText(const Device* device, uint32_t kind) {
    OwnedStr name(device->TimerName(kind));
    return Text(name.get());
}

// Options that follow the module that asks: its language, string size and option word.
bool ModuleValue(const Module* module, int32_t id, OptionValue& value) {
    // One word holds the module's switches as bits. Boolean takes a bool, so a masked bit counts
    // as true wherever it stands: 0x40 becomes 1, not 64.
    uint32_t word = module->OptionWord();
    switch (id) {
    case IdBase: value = Number(static_cast<uint32_t>(module->GetArrayBase())); return true;
    case IdLanguage: {
        int32_t mode = module->LanguageMode();
        value = Text(mode >= 0 && mode < 3 ? LanguageName(mode) : "");
        return true;
    }
    case IdStringSize: value = Number(static_cast<uint32_t>(module->StringSize())); return true;
    case IdAllocStr: value = Boolean(word & OptAllocStr); return true;
    case IdObjects: value = Boolean(word & OptObjects); return true;
    case IdOverload: value = Boolean(word & OptOverloadingMask); return true;
    case IdStrict: value = Boolean(word & OptStrict); return true;
    // Gives the masked bits themselves, while the next case only tells whether there are any: with
    // bits 0x5 set under the mask, OptFlags is 5 and Optimize is True.
    case IdOptFlags: value = Number(word & OptimizationMask); return true;
    case IdOptimize: value = Boolean(word & OptimizationMask); return true;
    // False leaves the value untouched and lets OptionConstantValue try the compiler's settings
    // next.
    default: return false;
    }
}

// Options that follow the compiler's settings alone.
bool SettingValue(const Compiler* c, int32_t id, OptionValue& value) {
    switch (id) {
    case IdAtnChar: value = Number(c->AtnChar()); return true;
    case IdCodeLimit: value = Number(c->CodeLimit()); return true;
    case IdHeapLimit: value = Number(static_cast<uint32_t>(c->HeapLimit())); return true;
    case IdMainTaskStackSize: value = Number(c->MainTaskStackSize()); return true;
    case IdHeapReserve: value = Number(c->HeapReserve()); return true;
    // Answers true with an empty value: the question is settled as "no value", the device is not
    // asked, and OptionTerm gives null for it.
    case IdClassType: value = OptionValue(); return true;
    default: return false;
    }
}

// Options that need the device.
OptionValue DeviceValue(const Compiler* c, const Device* d, int32_t id) {
    // May be null, so the family and package cases test it before use.
    const Processor* p = d->processor.get();
    switch (id) {
    case IdConsoleSpeed: return Number(static_cast<uint32_t>(d->consoleSpeed));
    case IdConsoleChannel: return Number(d->consoleChannel);
    case IdConsolePin: return Number(static_cast<uint32_t>(d->consolePin));
    case IdComChannels: return Number(d->commChannels);
    case IdConsoleOpen: return Boolean(d->ConsoleOnSerialPortWhenUsed());
    case IdPortPinEncoding: return Boolean(c->PortPinEncoding());
    case IdTargetDevice: return Text(d->name);
    // Without a processor there is no value at all, whereas the package case below answers the
    // text "unknown".
    case IdFamily: return p ? Text(p->FamilyName(true)) : OptionValue();
    case IdProcessor: return Text(c->ProcessorName());
    // The TQ test comes first: such a device has an empty package name even when it has a
    // processor.
    case IdPackage: return Text(d->isTQDevice ? "" : p ? p->PackageName(false) : "unknown");
    case IdTargetCode: {
        int32_t type = c->CodeGenKind();
        // Kind 5 is sorted out first and gives an empty text; only then does IsCCodeType divide
        // the other kinds into the two names.
        return Text(type == 5 ? "" : IsCCodeType(type) ? "Native" : "TQVM");
    }
    case IdNativeCodeType: {
        int32_t type = c->CodeGenKind();
        // Names the language for kinds 3 and 2 only; any other kind, TQVM code among them, gives
        // an empty text.
        return Text(type == 3 ? "C++" : type == 2 ? "C" : "");
    }
    case IdHeapSize: return Number(c->HeapSize());
    case IdExtRamAble: return Boolean(c->ExtRamAble());
    case IdExtRamEnabled: return Boolean(c->ExtRamEnabled());
    case IdTargetIsTQ: return Boolean(d->isTQDevice);
    case IdTargetIsAVR: return Boolean(c->TargetIsAVR());
    // Both conditions have to hold: with rtcTimer at -1 the answer is False even when rtcEnabled
    // is set.
    case IdRtcEnabled: return Boolean(d->rtcTimer >= 0 && d->rtcEnabled);
    // The second argument is the kind that TimerName takes; it has to agree with the id in each of
    // these three cases.
    case IdTimerIo: return TimerText(d, 1);
    case IdTimerRtc: return TimerText(d, 2);
    case IdTimerUart: return TimerText(d, 3);
    // Reached also by a module option such as IdBase when no module was given, which therefore has
    // no value.
    default: return OptionValue();
    }
}

}  // namespace

// The declared size has to match the rows: one row too many does not compile, but one too few
// leaves a zeroed row whose null name DefineModuleConstants would pass to "%s". A new option needs
// an id, a row here, a case in one of the three value functions, and the new size both here and in
// the header.
const OptionConstantInfo OptionConstants[40] = {
    {"AllocStr", IdAllocStr, DtypeBool},
    {"AtnChar", IdAtnChar, DtypeByte},
    {"Base", IdBase, DtypeInt},
    {"ClassType", IdClassType, DtypeStr},
    {"CPUFamily", IdFamily, DtypeStr},
    {"CPUType", IdProcessor, DtypeStr},
    {"CodeLimit", IdCodeLimit, DtypeULong},
    {"Com1Speed", IdConsoleSpeed, DtypeLong},
    {"ComChannels", IdComChannels, DtypeByte},
    {"ConsoleChannel", IdConsoleChannel, DtypeByte},
    {"ConsoleOpen", IdConsoleOpen, DtypeBool},
    {"ConsolePin", IdConsolePin, DtypeByte},
    {"ConsoleSpeed", IdConsoleSpeed, DtypeLong},
    {"ExtRamAble", IdExtRamAble, DtypeBool},
    {"ExtRamEnabled", IdExtRamEnabled, DtypeBool},
    {"HeapLimit", IdHeapLimit, DtypeUInt},
    {"HeapReserve", IdHeapReserve, DtypeUInt},
    {"HeapSize", IdHeapSize, DtypeUInt},
    {"Language", IdLanguage, DtypeStr},
    {"MainTaskStackSize", IdMainTaskStackSize, DtypeUInt},
    {"NativeCodeType", IdNativeCodeType, DtypeStr},
    {"Objects", IdObjects, DtypeBool},
    {"OptFlags", IdOptFlags, DtypeULong},
    {"Optimize", IdOptimize, DtypeBool},
    {"Overload", IdOverload, DtypeBool},
    {"PortPinEncoding", IdPortPinEncoding, DtypeBool},
    {"RTCEnabled", IdRtcEnabled, DtypeBool},
    {"Strict", IdStrict, DtypeBool},
    {"StringSize", IdStringSize, DtypeInt},
    {"TargetCPU", IdTargetDevice, DtypeStr},
    {"TargetCode", IdTargetCode, DtypeStr},
    {"TargetDevice", IdTargetDevice, DtypeStr},
    {"TargetFamily", IdFamily, DtypeStr},
    {"TargetIsTQ", IdTargetIsTQ, DtypeBool},
    {"TargetIsAVR", IdTargetIsAVR, DtypeBool},
    {"TargetMCU", IdProcessor, DtypeStr},
    {"TargetPackage", IdPackage, DtypeStr},
    {"TimerIO", IdTimerIo, DtypeStr},
    {"TimerRTC", IdTimerRtc, DtypeStr},
    {"TimerUART", IdTimerUart, DtypeStr},
};

// The first source that knows the id wins. Module and settings come before the device, so their
// options have values even while no device is chosen. With a null module its options fall through
// all the sources and end as "no value".
OptionValue OptionConstantValue(const Compiler* compiler, const Module* module, int32_t id) {
    OptionValue value;
    if (!compiler) return value;
    if (module && ModuleValue(module, id, value)) return value;
    if (SettingValue(compiler, id, value)) return value;
    const Device* device = compiler->GetDevice();
    // Without a device the value is still in its initial state, kind None.
    return device ? DeviceValue(compiler, device, id) : value;
}

// ---- Option and pin constants ----

namespace {

// A term of the option's value in its row's type; null for no value.
ExprTerm* OptionTerm(Block* block, int32_t dataType, const OptionValue& value) {
    // Only a number uses dataType; truth values and texts bring their own type through the
    // function that builds them.
    switch (value.kind) {
    case OptionValue::Number: return ExprTerm::NewConstant(block, dataType, value.number);
    case OptionValue::Boolean: return ExprTerm::NewBoolean(block, value.number != 0);
    case OptionValue::Text: return ExprTerm::NewString(block, value.text.c_str(), true);
    default: return nullptr;
    }
}

// The value of these constants is theirs to build: a given one is dropped.
void RefuseValue(ExprTerm* term, bool owned) {
    // Ownership decides: a term handed over would leak if it were merely ignored, and one that is
    // not handed over still belongs to the caller.
    if (owned) delete term;
}

}  // namespace

// Stores the id alone. No value is worked out here, so the constant can be defined before the
// settings it reports are final.
OptionConstant::OptionConstant(const char* name, int32_t optionId, int32_t dataType, Block* block)
    : SysConstant(name, dataType, block), optionId(optionId) {}

OptionConstant::~OptionConstant() { delete cachedValue; }

const char* OptionConstant::KindName() const { return "option constant"; }

void OptionConstant::SetValue(ExprTerm* term, bool owned) { RefuseValue(term, owned); }

// Built afresh on each request, so the value follows the settings of the moment.
ExprTerm* OptionConstant::GetValue() {
    // The term from the previous request ends here, so a caller must not keep one across two
    // calls. The new pointer may be null when the option has no value.
    delete cachedValue;
    cachedValue =
        OptionTerm(block, dataType, OptionConstantValue(GetCompiler(), GetModule(), optionId));
    return cachedValue;
}

PinConstant::PinConstant(const char* name, Block* block) : SysConstant(name, DtypeByte, block) {}

PinConstant::~PinConstant() { delete cachedValue; }

const char* PinConstant::KindName() const { return "pin constant"; }

// Builds no term, so the pin's name is first looked up in GetValue.
int32_t PinConstant::Check() { return 0; }

void PinConstant::SetValue(ExprTerm* term, bool owned) { RefuseValue(term, owned); }

ExprTerm* PinConstant::GetValue() {
    delete cachedValue;
    // Cleared because the return for an unknown pin comes before a new term is stored; otherwise
    // the next call or the destructor would delete the old term a second time.
    cachedValue = nullptr;
    Compiler* compiler = GetCompiler();
    // 0 stands for "no such pin", so a missing compiler takes the same way out as an unknown name.
    uint32_t pin = compiler ? compiler->PinFromName(Name()) : 0;
    if (!pin) return nullptr;
    // A port.pin code needs a virtual machine that decodes it.
    if (pin & 0x80) compiler->RequireMinVersion("1.5.0");
    // A plain pin such as 13 arrives here with no demand on the version; a code with bit 7 set,
    // such as 0x85, has raised it just before.
    cachedValue = ExprTerm::NewConstant(block, DtypeByte, pin);
    return cachedValue;
}

// ---- The compiler's constants ----

Constant* SystemNamed(Constant* constant) {
    // Returns its argument so that a call can be wrapped around a new expression, as the
    // definitions below do.
    constant->SetIdentifierCheck(false);
    return constant;
}

// Does nothing unless both the module and its reader are given.
void Compiler::DefineModuleConstants(Module* module, SourceReader* reader) {
    if (!module || !reader) return;
    if (constantsTable)
        for (Symbol* s = constantsTable->First(true); s; s = s->NextInTable()) {
            // The table takes any Symbol, so the kind is tested before the cast to Constant.
            if (s->Kind() != SymConstant) continue;
            // The module gets a copy with itself as the block; the original stays in the table
            // under systemModule, ready for the next module.
            auto* copy = new Constant(*static_cast<Constant*>(s));
            copy->SetBlock(module);
            reader->DefineSymbol(copy);
        }
    for (const OptionConstantInfo& row : OptionConstants) {
        // The longest name, "Option.MainTaskStackSize", needs 25 bytes with its end mark; snprintf
        // would cut a name that did not fit.
        char name[64];
        std::snprintf(name, sizeof name, "Option.%s", row.name);
        reader->DefineSymbol(new OptionConstant(name, row.id, row.dataType, module));
    }
    // Depends on no setting, so a plain constant with the value 1 is enough.
    reader->DefineSymbol(SystemNamed(new Constant("__vandrel", DtypeIntegral, 1u, module)));
}

// Takes over the term on entry. A refused call deletes it, so the Define functions below can pass
// a new term straight in; deleting a null value does nothing.
Symbol* Compiler::DefineConstant(const char* name, ExprTerm* value) {
    if (!name || !*name || !value) {
        delete value;
        return nullptr;
    }
    auto* constant = SystemNamed(new Constant(name, value, systemModule));
    constant->Resolve();
    constant->SetValue(value, false);
    constant->SetPredefined(true);
    // When the table refuses the constant, AddSystemConstant has already deleted it, so null is
    // returned and the pointer must not be touched.
    return AddSystemConstant(constant) ? constant : nullptr;
}

// Owns the symbol from the call on: after a false answer it no longer exists. The table is made
// with the first constant, so the other users of constantsTable have to allow for null.
bool Compiler::AddSystemConstant(Symbol* constant) {
    if (!constantsTable) constantsTable = new SymTab(nullptr, SymTabLocal);
    if (constantsTable->Add(constant)) return true;
    delete constant;
    return false;
}

Symbol* Compiler::DefineIntConstant(const char* name, uint32_t value, int32_t dataType) {
    // Tested before the term is built, so a bad name costs no allocation.
    if (!name || !*name) return nullptr;
    return DefineConstant(name, ExprTerm::NewConstant(systemModule, dataType, value));
}

Symbol* Compiler::DefineRealConstant(const char* name, double value, int32_t dataType) {
    if (!name || !*name) return nullptr;
    return DefineConstant(name, ExprTerm::NewConstant(systemModule, dataType, value));
}

Symbol* Compiler::DefineStrConstant(const char* name, const char* text) {
    // Only a null text is refused; an empty one defines a constant whose value is the empty
    // string.
    if (!name || !*name || !text) return nullptr;
    return DefineConstant(name, ExprTerm::NewString(systemModule, text, true));
}

// Affects modules still to come: copies that DefineModuleConstants has already handed to a reader
// stay.
void Compiler::RemoveConstant(const char* name) {
    if (constantsTable && name && *name) constantsTable->Remove(name);
}

const char* LanguageName(int32_t mode) {
    static const char* const names[] = {"Vandrel", "BasicX", "PBasic"};
    return mode >= 0 && mode < 3 ? names[mode] : "??????";
}
