// Console output, DebugInput, With, Set Type, the multi-way branch and inline code: the
// statements, their checks and their parse-tree forms.
#include "compiler/tree/miscstmt.h"

#include <cstdlib>

#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "common/util/strings.h"
#include "compiler/model/variable.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/routines/label.h"
#include "compiler/routines/libids.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// The most destinations a branch table holds.
constexpr uint32_t MaxBranchDestinations = 255;

// The items of a list, printed and separated by "; ".
void PrintItems(FILE* file, ExprList* items, uint32_t flags) {
    // The separator depends on the position in the list, not on the expression, so a node without
    // an expression still gets its "; ".
    for (ExprList* node = items; node; node = node->Next()) {
        if (node != items) std::fputs("; ", file);
        if (node->GetExpression()) node->GetExpression()->Print(file, flags);
    }
}

}  // namespace

// ---- StmtDebugPrint ----

StmtDebugPrint::StmtDebugPrint(Block* block, ExprList* items, bool newline, const char* name)
    : Statement(block),
      items(items),
      newline(newline),
      name(StrDupN(name ? name : "Debug.Print")) {}

StmtDebugPrint::~StmtDebugPrint() {
    // The items belong to the statement; the name came from StrDupN in the constructor and goes
    // back through free, not delete.
    delete items;
    std::free(name);
}

void StmtDebugPrint::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*s%s ", indent, "", name);
    PrintItems(file, items, 1);
    // A trailing semicolon is the source form of "no newline": two items without one print as
    // Debug.Print a; b;
    if (!newline) std::fputs(";", file);
}

int32_t StmtDebugPrint::Check() {
    Statement::Check();
    int32_t errors = CheckConsole();
    const int32_t count = items ? items->Count() : 0;
    int32_t number = 0;
    // Nodes without an expression are skipped and take no number, so the number in a message
    // counts the real items only, while count is the length that the list reports.
    for (ExprList* node = items; node; node = node->Next())
        if (node->GetExpression()) errors += CheckItem(node, ++number, count);
    return errors;
}

// The console needs a serial channel (or, on AVR chips, a pin) that the device has.
int32_t StmtDebugPrint::CheckConsole() {
    Compiler* compiler = GetCompiler();
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    // With no device chosen there is nothing to check the console against, so no error is given.
    if (!device) return 0;
    const uint32_t channel = device->consoleChannel;
    // Channel 0 means no serial channel. That is an error only on an AVR chip that has no console
    // pin either; the speed is not looked at in this case.
    if (channel == 0) {
        if (device->processor && device->processor->IsAVR() && !device->consolePin)
            return Error(MsgError,
                         "no console pin or serial channel is specified, see \"Option Console\"");
        return 0;
    }
    // A device that is not native can use Com1 only, so Com2 is refused there before
    // CheckSerialChannel is asked.
    if ((channel != 1 && !device->native) || !device->CheckSerialChannel(channel, 3))
        return Error(MsgError, "the \"%s\" does not support Com%u", device->name, channel);
    if (device->consoleSpeed == 0)
        return Error(MsgError, "console output is not supported when ConsoleSpeed is set to zero");
    return 0;
}

// Checks one item in stages: infer its type, pick a check mode, check it, convert it if that is
// wanted, then require a String. The mode chosen early is passed to each later check, and accepted
// lets an item past the String test at the end. Returns the number of errors found.
int32_t StmtDebugPrint::CheckItem(ExprList* node, int32_t number, int32_t count) {
    Expression* item = node->GetExpression();
    int32_t errors = item->InferType(1);
    int32_t mode = 0;
    bool accepted = false;
    const int32_t language = LanguageMode();
    const bool vmCode = CodeGenKind() == CodeTypeVm;
    auto* term = item->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(item) : nullptr;
    if (language != 2 && term) {
        const int32_t type = term->DataType();
        Variable* variable = term->VariableOf();
        // A whole array of characters; an element is a number like any other.
        if (term->TermClass() == TermArrayRef && !term->Arguments() &&
            (type == DtypeByte || type == DtypeChar || type == DtypeSChar)) {
            if (language == 1) {
                errors +=
                    Error(MsgError,
                          "parameter %u, use of character array is not supported in BasicX mode",
                          static_cast<uint32_t>(number));
            } else if (vmCode) {
                Error(MsgError,
                      "parameter %u, use of character array is not supported for VM devices",
                      static_cast<uint32_t>(number));
            } else if (variable && variable->Kind() != SymPersistent &&
                       variable->Kind() != SymProgMem) {
                // A character array in RAM can be sent as text by native code. Mode 5 goes to both
                // Check and QueryCapability, and accepted is needed because the item's type is a
                // character type, not String.
                mode = 5;
                accepted = true;
            }
        } else if (term->TermClass() == TermVarRef && variable && (variable->Flags() & VarByRef)) {
            // A ByRef variable passes the String test whatever its type; Check and QueryCapability
            // still apply to it.
            accepted = true;
        }
    }
    // Check gets the mode chosen above. Once it has found errors the later tests are skipped, so
    // one bad item does not bring a string of messages.
    const int32_t found = item->Check(mode, 1);
    errors += found;
    if (found) return errors;
    // In language mode 2 an item only has to have a value: no conversion is made and no String is
    // required.
    if (language == 2) {
        if (!item->QueryCapability(0, 1))
            errors += Error(MsgError, "illegal %s value expression", name);
        return errors;
    }
    int32_t type = item->DataType();
    // Conversion covers numbers, Booleans and enums. For VM code the item is really wrapped in a
    // CStr call, as GenerateCode there prints strings only. For C the item is left alone, because
    // DebugPrintSendCall picks a routine by the item's own type.
    if (convert && language != 1 &&
        TypeHasAttr(type, AttrBoolean | AttrEnum | AttrIntegral | AttrReal)) {
        if (vmCode) {
            // A conversion that fails has said why: the item is not reported again.
            const int32_t failed = node->WrapInCStr(DtypeStr, mode, 1);
            if (failed) return errors + failed;
            // WrapInCStr changes the node's expression, so the item is read again before
            // QueryCapability looks at it.
            item = node->GetExpression();
        }
        // Set for VM and C alike, so that a converted item passes the String test below; in C the
        // expression itself keeps its type.
        type = DtypeStr;
    }
    // The subroutine message has no place for the name; the extra argument is then simply ignored
    // by the formatting.
    if (!item->QueryCapability(mode, 1))
        return errors + Error(MsgError,
                              type == DtypeSub ? "illegal use of subroutine as a function"
                                               : "illegal %s value expression",
                              name);
    if (accepted || TypeMatches(DtypeStr, type)) return errors;
    // The longest text, "expression " with an 11-character int, takes 22 characters and a
    // terminator, so 32 bytes are enough.
    char what[32];
    if (count < 2)
        std::snprintf(what, sizeof what, "expression");
    else
        std::snprintf(what, sizeof what, "expression %d", number);
    return errors + Error(MsgError, "%s has type %s, %s requires a String expression", what,
                          DataTypeName(type), name);
}

// Sends the items one by one in list order and the line end last. In C each item becomes a call
// chosen by its type; in TQVM code each is computed as a String and then printed by a system call.
void StmtDebugPrint::GenerateCode(CodeGen* gen, Code* out) {
    if (!gen || !out) return;
    Statement::GenerateCode(gen, out);
    const bool cOutput = out->IsC();
    for (ExprList* node = items; node; node = node->Next()) {
        Expression* item = node->GetExpression();
        if (!item) ThrowInternal("missing Debug.Print expression", line, GetModule());
        if (cOutput) {
            // The checks let through only what can be printed: an item left out would
            // be lost.
            if (!DebugPrintSendCall(gen, out, Depth(), item))
                ThrowInternal("no means to print this type", line, GetModule());
        } else {
            item->GenerateCode(gen, DtypeStr, out, 0);
            out->EmitOpByte(SCALL, SC_OUTSTR);
        }
    }
    // The line end does not depend on the items, so a statement with an empty list still prints a
    // newline.
    if (newline && cOutput) {
        gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
        out->Append("vdSendCRLF();\n");
    } else if (newline) {
        out->EmitOpByte(SCALL, SC_OUTEOL);
    }
    MarkCodeEnd(out);
    AddLinkSym("dbgPrint");
}

void StmtDebugPrint::MarkUsage() {
    // The result of marking the items is passed on to NoteStrTemps; without items nothing is
    // noted.
    if (items) NoteStrTemps(static_cast<uint32_t>(items->MarkUsage(0)));
}

bool StmtDebugPrint::SetFlow(int32_t state) {
    const bool result = Statement::SetFlow(state);
    // Folding is done in the pass with state 0 and ahead of FlowPass, so that the flow pass walks
    // the items as they stand after folding. It happens even when the statement is unreachable,
    // while FlowPass does not.
    if (state == 0) FoldMidItems();
    if (reachable && items) items->FlowPass(state, DtypeStr, 0, block, false);
    return result;
}

// A Mid of constants printed as an item is the text it folds to; the other items print
// what their code computes.
void StmtDebugPrint::FoldMidItems() {
    for (ExprList* node = items; node; node = node->Next()) {
        Expression* item = node->GetExpression();
        // The test of Kind comes first because it is what makes the cast to ExprTerm valid.
        if (item && item->Kind() == ExprKindTerm &&
            static_cast<ExprTerm*>(item)->CallsLibRoutine(LibMid))
            node->SimplifyAll(DtypeStr, true);
    }
}

// ---- StmtDebugInput ----

StmtDebugInput::StmtDebugInput(Block* block, ExprList* items) : Statement(block), items(items) {}

StmtDebugInput::~StmtDebugInput() { delete items; }

void StmtDebugInput::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sDebugInput ", indent, "");
    PrintItems(file, items, 0);
}

int32_t StmtDebugInput::Check() {
    Statement::Check();
    int32_t errors = 0;
    // The items are inferred and checked as plain values; no particular type is demanded of them.
    for (ExprList* node = items; node; node = node->Next()) {
        Expression* item = node->GetExpression();
        if (!item) continue;
        errors += item->InferType(1);
        errors += item->Check(0, 1);
    }
    return errors;
}

void StmtDebugInput::MarkUsage() {
    if (items) NoteStrTemps(static_cast<uint32_t>(items->MarkUsage(0)));
}

// DebugInput writes nothing.
void StmtDebugInput::GenerateCode(CodeGen*, Code* out) {
    // The start is still marked and the length set to 0, so the statement has a place in the code
    // but takes up none of it.
    MarkCodeStart(out);
    codeLength = 0;
}

// ---- StmtWith, StmtSetType ----

StmtWith::StmtWith(Block* block, Expression* expression)
    : Statement(block), expression(expression) {}

StmtWith::~StmtWith() { delete expression; }

int32_t StmtWith::Check() { return Statement::Check(); }
// A With line is only a marker: it does not count as code that runs.
bool StmtWith::IsExecutable() const { return false; }

void StmtWith::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*s", indent, "");
    // A null expression is what tells End With from With.
    if (!expression) {
        std::fputs("End With", file);
        return;
    }
    std::fputs("With ", file);
    expression->Print(file, 0);
}

StmtSetType::StmtSetType(Block* block, int32_t dataType) : Statement(block), dataType(dataType) {}

int32_t StmtSetType::Kind() const { return StmtKindSetType; }
bool StmtSetType::IsExecutable() const { return false; }

void StmtSetType::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sSet Type as New %s", indent, "", DataTypeName(dataType));
}

// ---- StmtBranch ----

StmtBranch::StmtBranch(Block* block, bool gosub, Expression* index, ExprList* destinations)
    : Statement(block), gosub(gosub), index(index), destinations(destinations) {}

StmtBranch::~StmtBranch() {
    delete index;
    delete destinations;
}

void StmtBranch::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sOn [", indent, "");
    if (index) index->Print(file, 1);
    std::fprintf(file, "] %s ", gosub ? "Gosub" : "Goto");
    for (ExprList* node = destinations; node; node = node->Next()) {
        if (node != destinations) std::fputs(", ", file);
        auto* term = dynamic_cast<ExprTerm*>(node->GetExpression());
        const char* text = term && term->TermClass() == TermName ? term->Text() : nullptr;
        std::fprintf(file, "\"%s\"", text && *text ? text : "???");
    }
}

// Each destination must name a label; at most 255 are used.
int32_t StmtBranch::Check() {
    // The procedure is marked before anything is checked, so the marks stay even if errors follow.
    // A Gosub branch sets both, since it jumps as well.
    if (Procedure* procedure = GetProcedure()) {
        procedure->SetContainsGoto(true);
        if (gosub) procedure->SetContainsGosub(true);
    }
    Statement::Check();
    int32_t errors = 0;
    if (index) {
        index->SetContext(block, nullptr);
        errors += index->InferType(1);
        errors += index->Check(0, 1);
    }
    // Counts usable destinations, not nodes. A label listed twice counts twice, as each entry
    // answers to its own index value.
    uint32_t valid = 0;
    for (ExprList* node = destinations; node; node = node->Next()) {
        auto* term = dynamic_cast<ExprTerm*>(node->GetExpression());
        if (!node->GetExpression())
            ThrowInternal("missing branch list expression", line, GetModule());
        if (!term || term->TermClass() != TermName)
            ThrowInternal("unexpected branch list element type", line, GetModule());
        Symbol* found = FindLabel(term->Text());
        StmtLabel* label = Destination(found);
        if (!found) {
            // The two failures are told apart here: no symbol at all, or a symbol that Destination
            // does not accept as a label.
            errors += Error(MsgError, "reference to undefined label \"%s\"", term->Text());
        } else if (!label) {
            errors += Error(MsgError, "\"%s\" is not a label", term->Text());
        } else {
            // The labels are jump targets from here on, so that the flow keeps them.
            label->AddGotoRef(this);
            label->AddToProcedure(false);
            label->MarkJumpTarget();
            valid++;
        }
    }
    // This adds to the errors above: a branch whose single destination is undefined reports two
    // errors.
    if (valid == 0)
        errors += Error(MsgError, "a BRANCH statement must have at lease one destination");
    // Only a warning, so it is not added to errors. With 300 valid labels the count becomes 255,
    // and the index values that select one run from 0 to 254; the other 45 labels have already
    // been marked as jump targets.
    if (valid > MaxBranchDestinations) {
        Error(MsgWarning, "a maximum of 255 branch destinations will be used");
        valid = MaxBranchDestinations;
    }
    // The code generators stop at this count and skip entries that name no label, just as the loop
    // above did, so their positions match what was counted here.
    count = valid;
    return errors;
}

// The index reads its variables as any expression does: a variable never stored is
// still laid out and reads 0, and the stores the index reads stay.
void StmtBranch::MarkUsage() {
    if (index) NoteStrTemps(static_cast<uint32_t>(index->MarkUsage(0)));
}

bool StmtBranch::SetFlow(int32_t state) {
    const bool result = Statement::SetFlow(state);
    // The index is marked as a Byte because both code generators compute it as one. The
    // destinations read no variables and need no pass.
    if (reachable && index) index->MarkVarAccess(state, DtypeByte, 0, block);
    return result;
}

// Labels are declared under their name with a leading ':'.
Symbol* StmtBranch::FindLabel(const char* name) {
    if (!name) return nullptr;
    // The name as written is tried first and wins whatever kind of symbol it finds; Destination
    // then decides whether that is a label. Otherwise Done is looked up as :Done.
    if (Symbol* found = FindHelperProc(name, nullptr)) return found;
    OwnedStr spelled(StrCat3(":", name, nullptr));
    return FindHelperProc(spelled.get(), nullptr);
}

// The label statement a destination names, or null.
StmtLabel* StmtBranch::Destination(Symbol* found) const {
    // The kind has to be tested before the cast to Label. A label symbol without a label statement
    // also gives null, so callers test just the one result.
    if (!found || found->Kind() != SymLabel) return nullptr;
    Statement* place = static_cast<Label*>(found)->GetStatement();
    return place && place->Kind() == StmtKindLabel ? static_cast<StmtLabel*>(place) : nullptr;
}

// ---- StmtCode ----

StmtCode::StmtCode(Block* block, int32_t kind, const char* fileName, uint32_t start,
                   uint32_t length, bool copy)
    : Statement(block),
      fileName(copy && fileName ? StrDupN(fileName) : const_cast<char*>(fileName)),
      start(start),
      length(length),
      kind(kind) {
    // An empty name is released and becomes null, so later code has one form of "no name" to deal
    // with. As the string is freed here or in the destructor, a name passed without copy must come
    // from malloc and must not be freed by the caller.
    if (this->fileName && !*this->fileName) {
        std::free(this->fileName);
        this->fileName = nullptr;
    }
}

StmtCode::~StmtCode() { std::free(fileName); }

void StmtCode::Dump(FILE*, int32_t) {}

int32_t StmtCode::Check() {
    Statement::Check();
    // Inline text can only be passed through into C output; TQVM code has no place for it,
    // whichever kind it is.
    if (IsCCodeType(CodeGenKind())) return 0;
    return Error(MsgError, "inline %s code can only be used with native mode targets",
                 kind == InlineAssembly ? "assembly" : "C");
}

// The text is copied from the source file as the output is written.
void StmtCode::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    // The statement keeps only the file name, the start and the length, so the source file must
    // still be readable and unchanged when the output is written.
    out->WriteInlineAsm(kind, fileName, start, length);
    MarkCodeEnd(out);
}
