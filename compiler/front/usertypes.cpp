// User-defined types (Enum, Structure and Union with their members), the peripheral
// structures of Option Include, and the grammar's helpers of the same level: operator
// codes, qualified type names, the CallTargets pragma and the warning pragmas.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compiler/driver/argsource.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "common/util/strings.h"
#include "compiler/front/parser.h"
#include "compiler/model/class.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/calltargets.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/tree/term.h"

namespace {

// Listing events of user types.
enum TypeEvent : int32_t {
    EventEnum = 9,
    EventEnumMember = 10,
    EventStructure = 22,
    EventStructureEnd = 24,
    EventUnion = 25,
    EventUnionEnd = 27,
};

constexpr uint32_t AbstractBit = 0x20;
// The width of the module's warning mask, and so the highest warning number that has a bit of its
// own.
constexpr int32_t WarningBits = 32;

// The operator codes of the raw operator tokens Mod to ^, in token order.
const int32_t OperatorCodes[] = {OpMod, OpNot, OpEq,     OpNe,  OpGe,  OpLe,
                                 OpAnd, OpOr,  OpXor,    OpLt,  OpGt,  OpConcat,
                                 OpAdd, OpSub, OpIntDiv, OpDiv, OpMul, OpPow};

// A member name with a bracketed element count: the name and the count (0 for none).
std::string MemberName(const char* text, int32_t& count) {
    count = 0;
    // "BUF[16]" gives the name "BUF" and the count 16, since atoi stops at the closing bracket. A
    // name without a bracket comes back whole.
    const char* bracket = std::strchr(text, '[');
    if (!bracket) return text;
    count = std::atoi(bracket + 1);
    return std::string(text, static_cast<size_t>(bracket - text));
}

}  // namespace

// ---- Enum ----

bool Parser::BeginEnumMembers(char* name, uint32_t word) {
    // The name is owned from here on, so every early return below frees it.
    OwnedStr owned(name);
    // Cleared before anything can fail: after a failed begin, AddEnumMember finds no enum and
    // drops the members that follow.
    currentEnum = nullptr;
    if (!module || !name) return false;
    uint32_t access = 0;
    CheckAttributes(word, access, SymPublic, AbstractBit | DeclFinal, " for Enum types");
    Symbol* made = nullptr;
    try {
        // An open class body takes the type only outside a procedure; within a method the type is
        // local to that method. If the class body is open without a current class, nothing is made
        // and the name is reported.
        if (classBodyOpen && !procedure) {
            if (currentClass) made = currentClass->AddEnum(name, word | access);
            if (!made) ReportClassMemberTaken(name);
        } else if (procedure) {
            made = procedure->DeclareEnum(name);
        } else {
            // Only a module-level type is subject to the declaration order. Of the attribute word,
            // the module uses just the private bit, while a class member gets the whole word with
            // its access bits.
            CheckDeclarationOrder("Enum");
            made = module->DeclareEnum(name, (word & SymPrivate) != 0);
        }
    } catch (SymException code) {
        // The throw skipped the assignment, so made is still null and the function returns false
        // below.
        ReportSymbolException(name, nullptr, code, CurrentBlock()->FindSymbol(name, nullptr, 0, 4));
    }
    if (!made) return false;
    made->SetLine(CurrentLine());
    currentEnum = static_cast<Enum*>(made);
    TraceEvent(EventEnum, made, 0);
    return true;
}

bool Parser::AddEnumMember(char* name, Expression* value) {
    OwnedStr owned(name);
    // Held here until the member takes it over, so that a value without an open enum is freed.
    std::unique_ptr<Expression> ownedValue(value);
    if (!currentEnum || !name) return false;
    auto* member = new EnumMember(name, ownedValue.release(), module);
    member->SetLine(CurrentLine());
    // The enum owns the member only once it accepts it; a refused duplicate is still owned here
    // and must be deleted.
    if (!currentEnum->AddOwned(member)) {
        Error(MsgError, "duplicate Enum member \"%s\"", name);
        delete member;
        return false;
    }
    TraceEvent(EventEnumMember, member, 0);
    return true;
}

void Parser::EndEnum() { currentEnum = nullptr; }

// ---- Structure and Union ----

// A peripheral structure carries the predefined mark, so that a second Option Include of
// it does not declare it again.
bool Parser::BeginAggregate(char* name, uint32_t word, bool userWritten, bool isUnion) {
    OwnedStr owned(name);
    currentStruct = nullptr;
    // Set before any check can fail, so the matching end call is needed even when this function
    // returns false.
    structureBodyOpen = true;
    if (!module || !name) return false;
    uint32_t access = 0;
    CheckAttributes(word, access, SymPublic, AbstractBit | DeclFinal,
                    isUnion ? " for Union types" : " for Structure types");
    // Only a structure that is itself marked predefined ends the call quietly. Any other symbol of
    // that name goes on to the declaration below, where a clash is handled like that of a user's
    // type.
    if (!userWritten) {
        Symbol* present = module->FindSymbol(name, nullptr, 0, 4);
        if (present && present->Kind() == SymStruct &&
            static_cast<Struct*>(present)->IsPredefined())
            return false;
    }
    Symbol* made = nullptr;
    try {
        if (classBodyOpen && !procedure) {
            if (currentClass)
                made = isUnion ? currentClass->AddUnion(name, word | access)
                               : currentClass->AddStruct(name, word | access);
            if (!made) ReportClassMemberTaken(name);
        } else if (procedure)
            made = isUnion ? procedure->DeclareUnion(name) : procedure->DeclareStruct(name);
        else
            made = isUnion ? module->DeclareUnion(name, (word & SymPrivate) != 0)
                           : module->DeclareStruct(name, (word & SymPrivate) != 0);
    } catch (SymException code) {
        ReportSymbolException(name, nullptr, code, CurrentBlock()->FindSymbol(name, nullptr, 0, 4));
    }
    if (!made) return false;
    made->SetLine(CurrentLine());
    currentStruct = static_cast<Struct*>(made);
    currentStruct->SetPredefined(!userWritten);
    TraceEvent(isUnion ? EventUnion : EventStructure, made, 0);
    return true;
}

bool Parser::BeginStructureMembers(char* name, uint32_t word, bool userWritten) {
    return BeginAggregate(name, word, userWritten, false);
}

// A union always counts as user-written, so it never gets the predefined mark and skips the test
// for a repeated include.
bool Parser::BeginUnionMembers(char* name, uint32_t word) {
    return BeginAggregate(name, word, true, true);
}

void Parser::EndStructure() {
    // The end event is traced only for a structure that was really begun; the state is reset in
    // either case.
    if (currentStruct) TraceEvent(EventStructureEnd, currentStruct, 0);
    currentStruct = nullptr;
    structureBodyOpen = false;
}

void Parser::EndUnion() {
    if (currentStruct) TraceEvent(EventUnionEnd, currentStruct, 0);
    currentStruct = nullptr;
    structureBodyOpen = false;
}

// One member per row; a row of another variant of the peripheral is a filler, unless it
// is the last.
void ParserBase::DeclarePeripheralStruct(const char* name, const PeripheralStruct* description,
                                         int32_t access, uint32_t variants) {
    auto* parser = static_cast<Parser*>(this);
    const uint32_t word = access == SymPrivate ? SymPrivate : SymPublic;
    // The begin call frees the name it is given, so it gets a copy of the table's text. It also
    // fails for a structure already included, whose rows are then skipped.
    if (!parser->BeginStructureMembers(StrDupN(name), word, false)) {
        // The failed begin has left the structure body marked open; this closes it again.
        parser->EndStructure();
        return;
    }
    optionIncludeGiven = true;
    const PeripheralMember* rows = description->members;
    int32_t last = 0;
    while (rows[last].name) last++;
    // The row count was taken first, up to the row with a null name, so that the loop can
    // recognise the last row.
    for (int32_t i = 0; i < last; i++) {
        const PeripheralMember& row = rows[i];
        // A zero mask fits every variant. With variants 3, a row of mask 4 belongs to another one,
        // while a row of mask 6 shares bit 2 and is kept.
        const bool otherVariant = row.attrMask && !(row.attrMask & variants);
        if (otherVariant && i == last - 1) break;
        int32_t count = 0;
        std::string member =
            otherVariant ? "unused_" + std::to_string(i) : MemberName(row.name, count);
        DimTable dims;
        if (count > 0) {
            dims.given = true;
            dims.count = 1;
            dims.high[0].countForm = 1;
            dims.high[0].number = count;
        }
        // A filler is named after its row, such as "unused_3", so fillers cannot clash with each
        // other. It keeps the row's type and flags but has no dimension.
        DeclareVariable(StrDupN(member.c_str()), count > 0 ? &dims : nullptr, row.dataType,
                        row.flags + 1, nullptr);
    }
    parser->EndStructure();
}

// ---- Grammar helpers ----

int32_t Parser::OperatorCode(int32_t token) {
    if (token == TokTo) return OpTo;
    // The raw codes run from 503 to 520, the shifted ones from 523 to 540 and from 542 to 559. The
    // ranges do not overlap, so at most one shift matches: 515, 535 and 554 all give index 12,
    // OpAdd. Codes between the ranges, such as TokUnaryMinus, give 0.
    for (int32_t shift : {0, VandrelOperatorShift, BasicXOperatorShift}) {
        const int32_t raw = token - shift;
        if (raw >= TokMod && raw <= TokCaret) return OperatorCodes[raw - TokMod];
    }
    return 0;
}

// Each link's text begins with its '.': the chain's text follows the first name.
char* Parser::QualifiedTypeName(char* text, Expression* chain) {
    return AppendExprText(text, chain);
}

// The pragma's word picks the kind of list; a global list names its targets.
void Parser::PragmaCallTargetsByWord(const char* word, char* name, StringList* targets,
                                     bool withList) {
    std::unique_ptr<StringList> ownedTargets(targets);
    OwnedStr ownedName(name);
    if (word && CompareNoCase(word, "CallTargets") == 0) {
        PragmaCallTargets(ownedName.release(), ownedTargets.release(), false);
    } else if (word && CompareNoCase(word, "GlobalCallTargets") == 0) {
        if (withList)
            PragmaCallTargets(ownedName.release(), ownedTargets.release(), true);
        else
            Error(MsgError, "\"GlobalCallTargets\" is invalid in this context");
    } else {
        Error(MsgError, "unrecognized pragma type \"%s\"", word ? word : "");
    }
}

void Parser::PragmaCallTargets(char* name, StringList* targets, bool global) {
    OwnedStr ownedName(name);
    std::unique_ptr<StringList> ownedTargets(targets);
    if (!name || !module || !compiler) return;
    // Past this test a global list never has a current procedure, so the choice of owner below is
    // unambiguous.
    if (global && procedure) {
        Error(MsgError, "\"GlobalCallTargets\" is invalid within a procedure");
        return;
    }
    auto* list = new CallTargets(name, ownedTargets.release(), CurrentLine(), module);
    if (global)
        compiler->AddGlobalCallTargets(list);
    else if (procedure) {
        // The list learns its procedure before it is added there; a list outside any procedure
        // belongs to the module.
        list->SetProcedure(procedure);
        procedure->AddCallTargets(list);
    } else {
        module->AddCallTargets(list);
    }
}

void Parser::WarningById(char* name, int32_t state) {
    OwnedStr owned(name);
    // A missing name or a lookup that yields no bits leaves the module's warnings as they are.
    const uint32_t bits = name ? LookupWarningFlag(name) : 0;
    if (bits && module) module->SetWarningBits(bits, state);
}

void Parser::WarningByNumber(int32_t number, int32_t state) {
    if (number <= 0 || !module) return;
    // Warning 1 is bit 0 and warning 32 is bit 31; a higher number selects all the warnings at
    // once. The test also keeps the shift below 32, beyond which its result would be undefined.
    const uint32_t bits = number > WarningBits ? 0xFFFFFFFFu : 1u << (number - 1);
    module->SetWarningBits(bits, state);
}

void Parser::WarningPush() {
    if (module) module->PushWarningBits();
}

void Parser::WarningPop() {
    if (module) module->PopWarningBits();
}
