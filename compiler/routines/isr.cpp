#include "compiler/routines/isr.h"

#include <cstdlib>

#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/routines/procblock.h"
#include "compiler/target/codegen.h"

namespace {

// The attributes an ISR declaration may carry.
constexpr uint32_t IsrAttributes = ProcNaked | ProcOverride | ProcEmpty;

}  // namespace

ISR::ISR(const char* name, const char* vectorCName, VectSym* vector, Module* module, uint32_t flags)
    : Procedure(name, 12, module, 0),
      vectorCName(vectorCName ? StrDupN(vectorCName) : nullptr),
      vector(vector) {
    SetFlagBits(flags & IsrAttributes, IsrAttributes);
}

ISR::~ISR() {
    std::free(vectorCName);
    std::free(aliasOf);
}

uint32_t ISR::AllowedFlags() const { return IsrAttributes; }

void ISR::SetAliasOf(const char* vectorText) {
    std::free(aliasOf);
    aliasOf = vectorText ? StrDupN(vectorText) : nullptr;
}

bool ISR::HasOverride() const { return (flags & ProcOverride) != 0; }

// A statement besides the closing one.
bool ISR::HasStatements() const {
    Statement* first = body ? body->FirstStatement() : nullptr;
    return first && first != endStatement;
}

// Drops the attributes that do not apply together, with a warning for each when
// questionable code is reported, then checks the body against those that remain.
int32_t ISR::CheckAttributes() {
    bool warn = (WarningBits() & WarnQuestionableCode) != 0;
    uint32_t kept = flags;
    if (aliasOf) {
        static const struct {
            uint32_t bit;
            const char* name;
        } dropped[] = {{ProcNaked, "Naked"}, {ProcEmpty, "Empty"}, {ProcOverride, "Override"}};
        for (const auto& attribute : dropped) {
            if (!(kept & attribute.bit)) continue;
            kept &= ~attribute.bit;
            if (warn)
                Error(MsgWarning,
                      "%u|the %s attribute is ignored for an ISR aliased to another ISR",
                      WarningNumber(WarnQuestionableCode), attribute.name);
        }
    }
    if ((kept & ProcNaked) && (kept & ProcEmpty)) {
        kept &= ~ProcEmpty;
        if (warn)
            Error(MsgWarning, "%u|the Naked attribute takes precedence over the Empty attribute",
                  WarningNumber(WarnQuestionableCode));
    }
    flags = kept;
    if ((flags & ProcNaked) && !HasStatements()) {
        Error(MsgError, "an ISR with the Naked attribute must contain at least one statement");
        return 1;
    }
    if ((flags & ProcEmpty) && HasStatements()) {
        Error(MsgError, "an ISR with the Empty attribute must not contain any statements");
        return 1;
    }
    return 0;
}

int32_t ISR::Check() {
    int32_t errors = 0;
    if (!IsCCodeType(CodeGenKind())) {
        Error(MsgError, "ISR procedures can only be used for native mode targets");
        errors++;
    }
    // An ISR declared without an access word is public, as a Sub is.
    if (flags & SymPrivate) {
        Error(MsgError, "ISR procedure \"%s\" must be Public", Name());
        errors++;
    }
    if (paramCount) {
        Error(MsgError, "ISR procedure \"%s\" must have no parameters", Name());
        errors++;
    }
    errors += CheckAttributes();
    // Interrupt routines are never called from the program: no call lays out what the
    // body uses, so the routine is kept and finished as an entry point is.
    MarkUsed();
    SetKept(true);
    return errors ? errors : Procedure::Check();
}

// An interrupt routine has no prototype: only its definition writes the head.
void ISR::WritePrototype(CodeGen* gen, Code* out, int32_t flag) {
    const auto mode = static_cast<uint32_t>(flag);
    if (!gen || !out || !(mode & CHeadDefinition) || (mode & CHeadPrototype) || !gen->IsC()) return;
    if (flags & ProcEmpty) {
        out->Printf("EMPTY_INTERRUPT(%s)", vectorCName);
        return;
    }
    out->Printf("ISR(%s", vectorCName);
    if (aliasOf)
        out->Printf(", ISR_ALIASOF(%s)", aliasOf);
    else if (flags & ProcNaked)
        out->Append(", ISR_NAKED");
    out->Append(")");
}

uint32_t ISR::EmitCode(CodeGen* gen, Code*) {
    if (!gen || !gen->IsC()) return 0;
    if (generated) return code.Size();
    WritePrototype(gen, &code, 1);
    if (aliasOf || (flags & ProcEmpty)) {
        code.Append(";\n");
        generated = true;
        return code.Size();
    }
    gen->currentProcedure = this;
    code.Append("\n{\n");
    EmitBody(gen, &code);
    code.Append("}\n");
    gen->currentProcedure = nullptr;
    generated = true;
    return code.Size();
}
