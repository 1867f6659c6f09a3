// The built-in lookup: a name found in no scope of the program becomes a symbol of the
// built-in tables on its first use (a bit literal, a constant, a register or system
// variable, an LED pin, a library routine) and is kept in one table for the compilation.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/driver/predefined.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/builtinvar.h"
#include "compiler/routines/libfunc.h"
#include "compiler/target/device.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Null until the first GetBuiltInSymTab call that may create, and null again after
// DeleteBuiltInSymTab, so the next compilation starts from an empty table.
SymTab* builtInTable = nullptr;

constexpr char NullParmName[] = "!!NullParm";

// The first letter settles most names without a compare of the whole prefix: every name
// that no scope declares passes the prefix tests.
bool StartsWithNoCase(const char* text, const char* prefix) {
    // An empty text fails here already, since its ending NUL differs from the prefix letter.
    if (FoldUpper(static_cast<unsigned char>(text[0])) !=
        FoldUpper(static_cast<unsigned char>(prefix[0])))
        return false;
    return CompareNoCaseN(text, prefix, static_cast<int>(std::strlen(prefix))) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "bx0000_0101": eight binary digits after the prefix, "_" between them; -1 when the
// name is no bit literal.
int32_t BitLiteralValue(const char* name, int32_t language) {
    const bool prefix =
        StartsWithNoCase(name, "bx") || (language == LangVandrel && StartsWithNoCase(name, "tq"));
    // The order of the tests matters: name[2] is read only once two prefix characters have
    // matched, so the read stays within the text or its NUL. The first and last characters after
    // the prefix must be digits, which turns away "bx_00000101" and "bx00000101_" while a "_"
    // further inside is skipped.
    const size_t length = std::strlen(name);
    if (!prefix || length < 3 || !IsDigit(name[2]) || !IsDigit(name[length - 1])) return -1;
    int32_t value = 0;
    // Counted apart from the value because leading zeros leave no trace in it: "bx0101" also comes
    // to 5 but has four digits and gives -1, while "bx0000_0101" has eight and gives 5.
    int32_t digits = 0;
    for (const char* p = name + 2; *p; p++) {
        if (*p == '_') continue;
        if (*p != '0' && *p != '1') return -1;
        value = value * 2 + (*p - '0');
        digits++;
    }
    return digits == 8 ? value : -1;
}

// Enters a new symbol; a name the table holds already keeps the symbol it has.
Symbol* Enter(SymTab* table, Symbol* symbol) {
    // Once added, the symbol belongs to the table. If the table refuses it, the held symbol is
    // looked up first, because the name is read from the new one, which is then deleted. Callers
    // must therefore go on with the returned pointer and not the one they passed in. A null symbol
    // passes through as null.
    if (!symbol || !table || table->Add(symbol)) return symbol;
    Symbol* held = table->Lookup(symbol->Name());
    delete symbol;
    return held;
}

// Two kinds of value are enough here because FindConstantRow lets only Boolean and Byte rows
// through. The symbol takes the row's spelling of the name, not the one used in the program.
Symbol* MakeConstant(const BuiltInRow* row, Block* owner) {
    ExprTerm* value = row->type == DtypeBool ? ExprTerm::NewBoolean(owner, row->value != 0)
                                             : ExprTerm::NewByte(owner, uint32_t(row->value));
    return new SysConstant(row->name, row->type, value, owner);
}

// Null is no error: LookupBuiltIn then tries the name as a system name and after that as a
// routine. A row hidden by the language mode or the target counts as not found in the same way.
const BuiltInRow* FindConstantRow(Block* scope, const ScopeName& name, int32_t language) {
    const BuiltInRow* row = FindBuiltInConst(name);
    if (!row) return nullptr;
    if ((row->flags & BuiltInBasicXOnly) && language == LangVandrel) return nullptr;
    if ((row->flags & BuiltInNotBasicX) && language == LangBasicX) return nullptr;
    if ((row->flags & BuiltInAvrOnly) && !scope->TargetIsAvr()) return nullptr;
    return row->type == DtypeBool || row->type == DtypeByte ? row : nullptr;
}

// The row a device-dependent timer alias stands for: "Timer%uBusy" of the device's I/O,
// RTC or software-UART timer.
const BuiltInRow* TimerAliasRow(const BuiltInRow* row, Device* device) {
    if (!device) return row;
    int32_t timer = -1;
    if (CompareNoCase(row->name, "TimerIOBusy") == 0) timer = device->ioTimer;
    if (CompareNoCase(row->name, "TimerRTCBusy") == 0) timer = device->rtcTimer;
    if (CompareNoCase(row->name, "TimerUARTBusy") == 0) timer = device->swUartTimer;
    // Still -1 when the row is none of the three aliases, and negative too when the device gives a
    // negative timer number; the alias row then stands for itself. With ioTimer 1, "TimerIOBusy"
    // goes on to the row "Timer1Busy".
    if (timer < 0) return row;
    char name[32];
    std::snprintf(name, sizeof name, "Timer%dBusy", timer);
    const BuiltInRow* aliased = FindSysVar(name);
    return aliased ? aliased : row;
}

// The symbol gets the name as written, with its "Register." prefix, while the row's own name has
// none; the next lookup of the full name then finds it in the table. The flags are tested in a
// fixed order, so a Persistent row becomes a BuiltInPersistVar whatever else is set.
Symbol* MakeSystemVariable(const char* name, const BuiltInRow* row, Block* owner, Device* device) {
    Symbol* made;
    if (row->flags & BuiltInPersistent) {
        made = new BuiltInPersistVar(name, row, owner);
    } else if (row->flags & BuiltInCompilerValue) {
        return new BuiltInConst(name, row, owner);
    } else if (row->flags & BuiltInPortRegister) {
        made = new PortPinVar(name, uint32_t(row->value), owner);
    } else {
        // The row is replaced before the variable is made, so address, type and the read-only test
        // below all come from the actual timer's row.
        if (row->flags & BuiltInTimerAlias) row = TimerAliasRow(row, device);
        made = new BuiltInVar(name, row, owner);
    }
    if (row->flags & BuiltInReadOnly) made->SetStateFlag(false);
    return made;
}

// The row only gives the LED's role; the device turns that into a pin name, and the constant is
// made from it. Without a device, or when the device has no pin for the role, the result is null.
Symbol* MakeLedPin(const char* rest, Block* owner, Device* device) {
    const BuiltInRow* row = FindLedPin(rest);
    if (!row || !(row->flags & BuiltInLedPin) || !device) return nullptr;
    const char* pin = device->LedPinName(uint32_t(row->value));
    return pin ? new PinConstant(pin, owner) : nullptr;
}

Symbol* MakeRegister(const char* name, const char* rest, Block* owner, Compiler* compiler) {
    int32_t address = 0;
    const char* alias = nullptr;
    // RegisterInfo fills in the address and the alias; type 0 means the name is no register, and
    // the caller goes on to the system variables.
    const int32_t type = compiler ? compiler->RegisterInfo(rest, address, alias) : 0;
    if (!type) return nullptr;
    auto* made = new SysVariable(name, type, owner);
    made->SetAddress(uint32_t(address), true);
    made->SetCText(alias);
    made->SetDeviceRegister(true);
    return made;
}

// The conversions whose next row is their String form.
bool HasStringForm(int32_t id) {
    switch (id) {
    case LibCBit:
    case LibCByte:
    case LibCInt:
    case LibCLng:
    case LibCNibble:
    case LibCSng:
    case LibCType:
    case LibCuInt:
    case LibCuLng: return true;
    default: return false;
    }
}

// A missing argument and one that is not constant both give false.
bool IsStringConstant(Expression* argument) {
    ExprTerm* value = argument ? argument->GetConstValue(DtypeAny) : nullptr;
    return value && value->TermClass() == TermString;
}

// Null for an unknown name, for a row marked unsupported and, outside LangVandrel, for a row
// marked as not BasicX.
Symbol* MakeRoutine(const ScopeName& name, Block* owner, ExprList* args, int32_t language,
                    SymTab* table) {
    const LibRoutineRow* row = FindLibRoutine(name);
    if (!row || (row->flags & LibUnsupported)) return nullptr;
    if ((row->flags & LibNotBasicX) && language != LangVandrel) return nullptr;
    LibFunc* routine = LibFunc::Make(row, owner);
    if (!routine || !HasStringForm(row->routineId)) return Enter(table, routine);
    routine = static_cast<LibFunc*>(Enter(table, routine));
    // The String form is taken from the next row, so the order of the routine table matters: each
    // id listed in HasStringForm needs its String row right behind it. Both symbols go through
    // Enter, and the link is set between the ones the table really holds.
    auto* stringForm = static_cast<LibFunc*>(Enter(table, LibFunc::Make(row + 1, owner)));
    routine->SetStringForm(stringForm);
    if (row->routineId == LibCType && args && IsStringConstant(args->GetExpr(1))) return stringForm;
    return routine;
}

// A name without the "::" that names the global scope.
Symbol* FindUnscoped(Block* scope, const ScopeName& name, int32_t language, ExprList* args) {
    // The table is asked first, so later uses of a name share the symbol made by the first one.
    SymTab* table = GetBuiltInSymTab();
    if (Symbol* made = table->Lookup(name)) return made;
    // A PBasic module finds its registers and constants in its own scope lookup.
    if (language == LangPBasic) return nullptr;
    return LookupBuiltIn(scope, name, args, language, table);
}

}  // namespace

SymTab* GetBuiltInSymTab(bool create) {
    if (!builtInTable && create) builtInTable = new SymTab(nullptr, SymTabGlobal);
    return builtInTable;
}

void DeleteBuiltInSymTab() {
    delete builtInTable;
    builtInTable = nullptr;
}

Symbol* FindBuiltInSymbol(Block* scope, const ScopeName& name, int32_t language, ExprList* args,
                          bool assignmentForm) {
    const char* text = name.Text();
    if (!text || !*text || !scope) return nullptr;
    const bool global = text[0] == ':' && text[1] == ':';
    if (assignmentForm) {
        // "Mid" and "::Mid" both become "*Mid". The inner call has assignmentForm off, so it
        // recurses just once, and the leading "*" takes the name past the letter branch of
        // LookupBuiltIn to the routine table.
        OwnedStr form(StrCat3("*", global ? text + 2 : text, ""));
        return FindBuiltInSymbol(scope, form.get(), language, nullptr, false);
    }
    // The name keeps the key it came with unless the prefix comes off.
    return global ? FindUnscoped(scope, text + 2, language, args)
                  : FindUnscoped(scope, name, language, args);
}

Symbol* LookupBuiltIn(Block* scope, const ScopeName& name, ExprList* args, int32_t language,
                      SymTab* table) {
    const char* text = name.Text();
    if (!text || !*text || !scope) return nullptr;
    // New symbols belong to the system module when there is one, not to the block that happened to
    // use the name first; that block still decides the target test in FindConstantRow.
    Module* system = scope->GetSystemModule();
    Block* owner = system ? static_cast<Block*>(system) : scope;
    if (std::isalpha(static_cast<unsigned char>(text[0]))) {
        const int32_t bits = BitLiteralValue(text, language);
        // Zero is a valid literal ("bx0000_0000"), so only a negative result means no match.
        if (bits >= 0)
            return Enter(table, new SysConstant(text, DtypeByte,
                                                ExprTerm::NewByte(owner, uint32_t(bits)), owner));
        if (const BuiltInRow* row = FindConstantRow(scope, name, language))
            return Enter(table, MakeConstant(row, owner));
        // Already entered by LookupSystemName, so it is returned as it is.
        if (Symbol* found = LookupSystemName(text, owner, table)) return found;
    } else if (CompareNoCase(text, NullParmName) == 0) {
        auto* nullParm = new NullParmVar(owner);
        return Enter(table, nullParm);
    }
    return MakeRoutine(name, owner, args, language, table);
}

Symbol* LookupSystemName(const char* name, Block* owner, SymTab* table) {
    SymTab* builtIns = GetBuiltInSymTab();
    if (!table) table = builtIns;
    if (!name || !owner) return nullptr;
    Compiler* compiler = owner->GetCompiler();
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    // A "pin." name is settled here: one that is no LED pin gives null and is not tried as a
    // register.
    if (StartsWithNoCase(name, "pin.")) return Enter(table, MakeLedPin(name + 4, owner, device));
    const char* rest;
    if (StartsWithNoCase(name, "Register."))
        rest = name + 9;
    else if (StartsWithNoCase(name, "s") && CompareNoCase(name, "seedPRNG") == 0)
        rest = name;
    else
        return nullptr;
    // Processor registers come before the system variable rows, so a register wins over a row of
    // the same name. For "Register.CodeSize" both are asked for "CodeSize", but the symbol keeps
    // the full name.
    if (Symbol* made = MakeRegister(name, rest, owner, compiler)) return Enter(table, made);
    const BuiltInRow* row = FindSysVar(rest);
    return row ? Enter(table, MakeSystemVariable(name, row, owner, device)) : nullptr;
}
