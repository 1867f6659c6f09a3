// The named scopes of a module: classes, namespaces and procedures (Sub, Function, ISR
// and Declare heads, their parameters and return types, and their end). They keep the
// parser's current class, namespace and procedure context in step with the source; a
// duplicate name gets a replacement so that the body is still parsed.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "common/util/strings.h"
#include "compiler/front/parser.h"
#include "compiler/model/class.h"
#include "compiler/model/method.h"
#include "compiler/model/objectref.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/isr.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"

namespace {

// Listing events of procedures and classes.
enum ProcedureEvent : int32_t {
    EventProcedure = 7,
    EventParameter = 8,
    EventBodyBegins = 12,
    EventProcedureEnd = 13,
    EventClass = 28,
    EventMethod = 32,
    EventClassEnd = 33,
};

// BeginProcedure takes these bits out of the head word to test how many were given. EndProcedure
// clears them from its own word, since access is settled at the head.
constexpr uint32_t AccessBits = SymPublic | SymProtected | SymPrivate;
constexpr uint32_t AbstractBit = 0x20;
// The bits the procedure's end takes away from ISRs, Declared and Based procedures.
constexpr uint32_t CodeAttributes = ProcInline | ProcNoInline | ProcPure | ProcUsed;
// Procedure depth of the one procedure that may be nested in another (a Declare).
constexpr int32_t MaxContextDepth = 2;
// The end of the procedure body, for unwinding open blocks.
constexpr int32_t KindProcedureBody = 21;

uint32_t UnsignedArg(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

// ---- Procedure contexts ----

Processor* ParserBase::TargetProcessor() const {
    // A missing compiler or device both give null, so callers test the processor alone.
    // BeginProcedure relies on this: a non-null result also proves that compiler is set.
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    return device ? device->processor.get() : nullptr;
}

Block* ParserBase::CurrentBlock() const {
    // A procedure with no current block falls through to the module, so symbols met between a head
    // and its body have a scope as long as a module exists.
    if (procedure && procedure->CurrentBlock()) return procedure->CurrentBlock();
    return module;
}

// There is a single saved slot, so contexts go two deep at most. A push while savedProcedure is
// already set would lose the outermost procedure.
void ParserBase::PushContext(Procedure* value) {
    // Pending gotos belong to one outermost procedure. They are cleared when it is entered from
    // module level and kept when a nested Declare is entered, because the outer body is still
    // open.
    if (!procedure && pendingGotos) pendingGotos->Clear();
    savedProcedure = procedure;
    procedure = value;
}

void ParserBase::PopContext() {
    procedure = savedProcedure;
    savedProcedure = nullptr;
    // Gotos are resolved when the outermost procedure has been left. After a nested Declare,
    // procedure is the outer one again, and its later labels may still be targets.
    if (!procedure) ResolvePendingGotos();
}

int32_t ParserBase::ContextDepth() const {
    // Gives 0 at module level, 1 inside a procedure and 2 inside a procedure nested in another; a
    // set savedProcedure is what marks the nesting.
    return procedure ? (savedProcedure ? MaxContextDepth : 1) : 0;
}

int32_t ParserBase::LoopDepth(int32_t kind) const {
    return kind == StmtKindFor ? forDepth : kind == StmtKindDo ? doDepth : 0;
}

// With relative set, value is added to the counter; otherwise it replaces it. Kinds other than For
// and Do have no counter and are ignored, matching the 0 that LoopDepth gives for them.
void ParserBase::SetLoopDepth(int32_t kind, int32_t value, bool relative) {
    int32_t* counter = kind == StmtKindFor ? &forDepth : kind == StmtKindDo ? &doDepth : nullptr;
    if (!counter) return;
    *counter = relative ? *counter + value : value;
    // An unmatched loop end cannot drive the count below zero: at depth 0 a relative -1 gives -1,
    // which becomes 0, so the next loop opened counts as 1 again.
    if (*counter < 0) *counter = 0;
}

// The caller owns the result. One counter serves all formats, so each call uses up a number: with
// the counter at 7, "$proc#%04u" gives "$proc#0007" and a class replaced next gets "$class#0008".
char* ParserBase::ReplacementName(const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(renameCounter++));
    return StrDupN(text);
}

// ---- Classes ----

namespace {

// The class attribute bits every class definition adds (--class-type=).
uint32_t defaultClassBits = 0;

}  // namespace

// The low 12 bits are masked off, so this default cannot touch attributes kept there: 0x3001 is
// stored as 0x3000.
void SetDefaultClassType(uint32_t flags) { defaultClassBits = flags & ~0xFFFu; }

// Takes ownership of all three pointers, whatever the outcome. Misplaced or contradictory
// attributes are reported, yet the class is still made, so that its body can be parsed against
// something.
bool ParserBase::BeginClass(char* name, uint32_t word, char* baseName, StringList* includes) {
    OwnedStr ownedName(name);
    OwnedStr ownedBase(baseName);
    std::unique_ptr<StringList> ownedIncludes(includes);
    if (!name || !module) return false;
    if ((word & SymPublic) && (word & SymPrivate))
        Error(MsgError, "'Public' and 'Private' cannot both be specified");
    if (word & DeclStatic) Error(MsgError, "the 'Static' attribute is not allowed");
    if (word & DeclVirtual) Error(MsgError, "the 'Virtual' attribute is not allowed");
    if (word & SymProtected) Error(MsgError, "the 'Protected' attribute is not allowed");
    if (classBodyOpen)
        Error(MsgError, "\"%s\": cannot define a class within a class", name);
    else if (currentStruct)
        Error(MsgError, "\"%s\": cannot define a class within a structure", name);
    else if (currentEnum)
        Error(MsgError, "\"%s\": cannot define a class within an enumeration", name);
    if (currentNamespace && (currentNamespace->Flags() & SymPrivate) && (word & SymPublic)) {
        Error(MsgWarning, "the 'Public' attribute is ineffective within a private namespace");
        word = (word & ~SymPublic) | SymPrivate;
    }
    // The body counts as open even if no class can be made below. EndClass then still accepts the
    // matching "End Class" rather than reporting it as stray.
    classBodyOpen = true;
    classDefaultAccess = 0;
    const bool makePrivate = (word & SymPrivate) != 0;
    uint32_t attributes =
        word & (static_cast<uint32_t>(SymAccessMask) | ClassAbstract | ClassFinal);
    if (word & DeclClassCpp) attributes |= ClassCpp;
    attributes |= defaultClassBits;
    Class* made = nullptr;
    // The first pass uses the source name. If the module refuses it, the catch reports the clash
    // and made stays null, so a second pass declares the class under a generated name.
    for (int32_t attempt = 0; attempt < 2 && !made; attempt++) {
        OwnedStr text(attempt ? ReplacementName("$class#%04u") : StrDupN(name));
        // The includes list is handed to the first class made. A replacement gets null, because
        // the list has already been given away.
        auto* cls = new Class(text.get(), module, attributes, baseName,
                              attempt ? nullptr : ownedIncludes.release());
        cls->SetLine(CurrentLine());
        try {
            made = static_cast<Class*>(module->DeclareClass(cls, makePrivate));
        } catch (SymException code) {
            ReportSymbolException(name, nullptr, code, module->FindSymbol(name, nullptr, 0, 4));
        }
    }
    if (!made) return false;
    TraceEvent(EventClass, made, 0);
    currentClass = made;
    return true;
}

void ParserBase::ReportClassMemberTaken(const char* name) {
    // Finds the earlier member so that its line can be named. Nothing is reported when there is no
    // current class or the member cannot be found.
    Symbol* existing = currentClass ? currentClass->FindMember(name, false) : nullptr;
    if (existing)
        Error(MsgError, "class member \"%s\" already defined at line %lu", name,
              static_cast<unsigned long>(existing->Line()));
}

void ParserBase::SetClassDefaultAccess(int32_t access) {
    if (!classBodyOpen) return;
    // Kept here as well as in the class: BeginProcedure reads classDefaultAccess for methods whose
    // head names no access.
    classDefaultAccess = static_cast<uint32_t>(access);
    if (currentClass) currentClass->SetDefaultAccess(classDefaultAccess);
}

void ParserBase::EndClass() {
    if (!classBodyOpen) {
        Error(MsgError, "\"End Class\" with no class definition active");
        return;
    }
    // currentClass is null when BeginClass could not make a class. The end is then accepted
    // quietly and just closes the body.
    if (currentClass) {
        // The default methods are added before the class is handed to the compiler, so what the
        // compiler receives already has them.
        currentClass->AddDefaultMethods();
        if (compiler) compiler->AddClass(currentClass);
        TraceEvent(EventClassEnd, currentClass, 0);
    }
    classBodyOpen = false;
    currentClass = nullptr;
}

// Attaches a constructor expression list to the method being parsed. Both arguments are owned
// here, so each early return frees them. The list is accepted inside a class body while the
// current procedure is _Create, compared without regard to case.
void ParserBase::AddConstructorList(char* member, ExprList* args) {
    OwnedStr ownedMember(member);
    std::unique_ptr<ExprList> ownedArgs(args);
    if (!classBodyOpen) {
        Error(MsgError, "a constructor expression list is only allowed within a class definition");
        return;
    }
    if (!procedure) {
        Error(MsgError, "unexpected constructor expression list");
        return;
    }
    if (CompareNoCase(procedure->Name(), "_Create") != 0) {
        Error(MsgError, "constructor parameters are only allowed with the \"%s\" method",
              "_Create");
        return;
    }
    auto* method = dynamic_cast<Method*>(procedure);
    if (!method || !currentClass) return;
    // A member written without arguments gets an empty list, so the Constructor statement is not
    // built with a null one.
    if (!ownedArgs) ownedArgs = std::make_unique<ExprList>(nullptr);
    auto* statement = new Constructor(procedure->Body(), currentClass, member, ownedArgs.release());
    statement->SetLine(CurrentLine());
    method->AddConstructorStatement(statement);
}

// ---- Namespaces ----

bool ParserBase::BeginNamespace(char* name, uint32_t word) {
    OwnedStr ownedName(name);
    if (!module || !name) return false;
    if (procedure)
        Error(MsgError, "\"%s\": cannot define a namespace within a procedure", name);
    else if (classBodyOpen)
        Error(MsgError, "\"%s\": cannot define a namespace within a class", name);
    else if (currentStruct)
        Error(MsgError, "\"%s\": cannot define a namespace within a structure", name);
    else if (currentEnum)
        Error(MsgError, "\"%s\": cannot define a namespace within an enumeration", name);
    if ((word & SymPublic) && (word & SymPrivate)) {
        Error(MsgError, "'Public' and 'Private' cannot both be specified");
        // When both are given, Private wins. The check against a private namespace below then sees
        // no Public and adds no second message.
        word &= ~SymPublic;
    }
    if (currentNamespace && (currentNamespace->Flags() & SymPrivate) && (word & SymPublic)) {
        Error(MsgWarning, "the 'Public' attribute is ineffective within a private namespace");
        word = (word & ~SymPublic) | SymPrivate;
    }
    // A namespace without an access word is private, whereas a procedure outside a class defaults
    // to public in BeginProcedure.
    if (!(word & SymPublic)) word |= SymPrivate;
    Namespace* ns = nullptr;
    try {
        ns = module->DeclareNamespace(name, word);
    } catch (SymException code) {
        OwnedStr replacement(ReplacementName("$namespace#%04u"));
        ns = module->DeclareNamespace(replacement.get(), word);
        ReportSymbolException(name, nullptr, code, module->FindSymbol(name, nullptr, 0, 4));
    }
    if (!ns) return false;
    ns->SetLine(CurrentLine());
    module->EnterNamespace(ns);
    currentNamespace = ns;
    // The check runs after currentNamespace is set, so that the walk over the parents counts the
    // new namespace too.
    RefuseDeepNamespaces();
    return true;
}

// A namespace deeper than blocks may nest refuses the module at once, as a block does.
void ParserBase::RefuseDeepNamespaces() {
    int32_t depth = 0;
    // The walk stops once depth is MaxNesting + 1, which is enough to know the limit is passed, so
    // its cost stays bounded however long the parent chain is.
    for (const Namespace* ns = currentNamespace; ns && depth <= MaxNesting; ns = ns->Parent())
        depth++;
    if (depth <= MaxNesting || abandoned) return;
    Error(MsgError, "namespaces are nested more than %d deep", MaxNesting);
    // Setting abandoned also silences this check for later namespaces, so the depth error is
    // reported once.
    abandoned = true;
}

void ParserBase::EndNamespace() {
    // LeaveNamespace returns the namespace to go on in, which keeps the parser's copy in step with
    // the module's.
    if (module) currentNamespace = module->LeaveNamespace();
}

// ---- Procedure heads ----

bool ParserBase::BeginProcedure(char* name, uint32_t word) {
    // The loop depths and misspelt statement list are reset before any check, so a refused head
    // does not pass on counts from the code before it.
    OwnedStr ownedName(name);
    SetLoopDepth(StmtKindFor, 0, false);
    SetLoopDepth(StmtKindDo, 0, false);
    misspeltStatements.clear();
    // On failure the result says whether some procedure is still open: false at module level, true
    // if a nested head failed inside another procedure.
    if (!module || !name) return procedure != nullptr;
    if (word & DeclFinal) {
        Error(MsgError, "the 'Final' attribute is not allowed here");
        word &= ~DeclFinal;
    }
    if (classBodyOpen) {
        const uint32_t access = word & AccessBits;
        // The test treats the three access flags as the bits 1, 2 and 4. The values 0, 1, 2 and 4
        // hold at most one flag and pass; 3, 5, 6 and 7 hold several and are refused.
        if (access == 3 || access >= 5) {
            Error(MsgError, "only one of 'Public', 'Private' and 'Protected' can be specified");
            // Private survives if it was among the flags. If the pair was Public and Protected, no
            // access is left and the class default is filled in below.
            word &= ~(SymPublic | SymProtected);
        }
        if ((word & DeclStatic) && (word & ProcConstMethod)) {
            Error(MsgError, "a Static method cannot have the Const attribute");
            word &= ~ProcConstMethod;
        }
        if ((word & DeclStatic) && (word & AbstractBit)) {
            Error(MsgError, "an Abstract method cannot be Static");
            // Abstract wins over Static, while for Static with Const the check above keeps Static.
            word &= ~DeclStatic;
        }
        // This must follow the conflict checks, since they may have removed the access bits that
        // were given.
        if (!(word & AccessBits)) word |= classDefaultAccess;
    } else {
        if ((word & SymPublic) && (word & SymPrivate)) {
            Error(MsgError, "'Public' and 'Private' cannot both be specified");
            word &= ~SymPublic;
        }
        if (word & ProcConstMethod)
            Error(MsgError, "the 'Const' attribute is allowed only for class methods");
        if (word & DeclStatic)
            Error(MsgError, "the 'Static' attribute is allowed only for class methods");
        if (word & SymProtected)
            Error(MsgError, "the 'Protected' attribute is allowed only for class methods");
        if (word & AbstractBit)
            Error(MsgError, "the 'Abstract' attribute allowed only for class methods");
        // The refused bits are dropped after being reported, so the procedure is built as an
        // ordinary one and its body can still be parsed.
        word &= ~(ProcConstMethod | DeclStatic | SymProtected | AbstractBit);
        if (currentNamespace && (currentNamespace->Flags() & SymPrivate) && (word & SymPublic)) {
            Error(MsgWarning, "the 'Public' attribute is ineffective within a private namespace");
            word = (word & ~SymPublic) | SymPrivate;
        }
        if (!(word & (SymPublic | SymPrivate))) word |= SymPublic;
    }
    Processor* processor = TargetProcessor();
    // Without a processor there is no vector table to search, so an interrupt head is then treated
    // as an ordinary procedure.
    const bool isIsr = (word & ProcInterruptAttr) && processor;
    if (classBodyOpen) {
        if (isIsr) {
            Error(MsgError, "\"%s\": a class method cannot be an ISR", name);
            return procedure != nullptr;
        }
        return BeginMethod(name, word);
    }
    const char* vectorCName = nullptr;
    if (isIsr) {
        uint32_t vector = 0;
        // The vector is looked up before anything is created. An unknown name is refused outright,
        // with no replacement, because an ISR needs a real vector.
        vectorCName = processor->FindVector(name, vector);
        if (!vectorCName) {
            Error(MsgError, "\"%s\" is not a valid ISR identifier for the %s", name,
                  compiler->ProcessorName());
            return procedure != nullptr;
        }
    }
    headerWord = word;
    Procedure* created = nullptr;
    for (int32_t attempt = 0; attempt < 2 && !created; attempt++) {
        // An ISR is filed with a leading "~", so a vector named TIMER is stored as "~TIMER" and
        // does not clash with a procedure called TIMER. Messages about ISRs skip that first
        // character.
        OwnedStr text(attempt ? ReplacementName("$proc#%04u")
                      : isIsr ? StrCat3("~", name, "")
                              : StrDupN(name));
        Procedure* made = isIsr ? new ISR(text.get(), vectorCName, nullptr, module, word)
                                : new Procedure(text.get(), DtypeSub, module, word);
        made->SetLine(CurrentLine());
        try {
            // FileProcedure deletes a refused procedure, so made must not be used again unless the
            // result is true.
            created = FileProcedure(made, word) ? made : nullptr;
        } catch (SymException code) {
            // The search starts where the procedure was to be filed, the enclosing body or the
            // module, so the message can point at the symbol in the way. An ISR is looked up with
            // its "~".
            Block* scope = procedure ? static_cast<Block*>(procedure->Body()) : module;
            Symbol* existing =
                scope ? scope->FindSymbol(isIsr ? text.get() : name, nullptr, 0, 4) : nullptr;
            ReportSymbolException(name, isIsr ? "an ISR for" : nullptr, code, existing);
        }
    }
    if (!created) return procedure != nullptr;
    if (isIsr) compiler->AddIsr(created);
    // Must be read before PushContext, which makes the new procedure current and would make every
    // procedure look nested.
    const bool nested = procedure != nullptr;
    PushContext(created);
    procedureCount++;
    if (!nested) TraceEvent(EventProcedure, created, 0);
    return true;
}

// A method of the current class; a duplicate is parsed under a replacement name.
bool ParserBase::BeginMethod(const char* name, uint32_t word) {
    // The class is missing when BeginClass failed but left the body open. The method is then
    // skipped, with the same result convention as BeginProcedure.
    if (!currentClass) return procedure != nullptr;
    headerWord = word;
    Method* created = nullptr;
    for (int32_t attempt = 0; attempt < 2 && !created; attempt++) {
        OwnedStr text(attempt ? ReplacementName("$proc#%04u") : StrDupN(name));
        Method* made = currentClass->CreateMethod(text.get(), DtypeSub, word);
        made->SetLine(CurrentLine());
        // A refused method still belongs to this function, unlike one refused by DeclareProcedure,
        // so it is deleted here before the retry.
        if (!currentClass->AddMethodProc(made)) {
            ReportClassMemberTaken(name);
            delete made;
            continue;
        }
        created = made;
    }
    if (!created) return procedure != nullptr;
    PushContext(created);
    procedureCount++;
    TraceEvent(EventMethod, created, 0);
    return true;
}

// A procedure declared inside another belongs to that one; others to the module. A
// refused procedure is deleted (the module's factory deletes what it refuses).
bool ParserBase::FileProcedure(Procedure* made, uint32_t word) {
    if (procedure) {
        try {
            if (procedure->AddLocalSymbol(made, false)) return true;
        } catch (SymException) {
            // The procedure is freed before the exception goes on to BeginProcedure, which reports
            // the clash and retries with a new name.
            delete made;
            throw;
        }
        delete made;
        return false;
    }
    return module->DeclareProcedure(made, (word & SymPrivate) != 0) != nullptr;
}

void ParserBase::AddParameter(char* name, int32_t typeToken, int32_t passToken, uint32_t flags,
                              Expression* defaultValue) {
    AddTypedParameter(name, TypeOfToken(typeToken), nullptr, passToken, flags, defaultValue);
}

void ParserBase::AddUserTypeParameter(char* name, char* typeName, int32_t passToken, uint32_t flags,
                                      Expression* defaultValue) {
    int32_t token = TokIdent;
    MapAddressTypeToken(token, typeName);
    // A changed token means the name stands for a built-in type, so the parameter takes the plain
    // token route and no user type name is recorded.
    if (token != TokIdent) {
        AddParameter(name, token, passToken, flags, defaultValue);
        return;
    }
    OwnedStr ownedType(typeName);
    AddTypedParameter(name, DtypeUserType, typeName, passToken, flags, defaultValue);
}

// A duplicate name is reported and replaced by the procedure's name and the position.
void ParserBase::AddTypedParameter(char* name, int32_t type, const char* typeName,
                                   int32_t passToken, uint32_t flags, Expression* defaultValue) {
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedDefault(defaultValue);
    if (!procedure || !name) return;
    int32_t passing = PassingModeOfToken(passToken);
    // A parameter that states no passing mode is passed by reference.
    if (!passing) passing = PassByRef;
    const bool isArray = (flags & DeclParamArray) != 0;
    // The copy has to be made now, because the first AddParameter call takes the default value
    // away. The spare serves the retry under a replacement name.
    std::unique_ptr<Expression> spare(defaultValue ? defaultValue->Clone(false) : nullptr);
    Parameter* parameter = nullptr;
    // -1 means not refused. A thrown code and a null result both end up here, so one block handles
    // the two.
    int32_t refusal = -1;
    try {
        parameter = procedure->AddParameter(name, type, passing, isArray, ownedDefault.release());
        // The local table refuses a name it holds without a throw: a duplicate all the same.
        if (!parameter) refusal = SymExceptionDuplicate;
    } catch (SymException code) {
        refusal = code;
    }
    if (refusal >= 0) {
        const SymException code = static_cast<SymException>(refusal);
        // Parameters are counted from 1, so with two already filed the refused one is reported as
        // "parameter 3,".
        const uint32_t position = ParameterCount() + 1;
        char text[32];
        std::snprintf(text, sizeof text, "parameter %u,", position);
        ReportSymbolException(
            name, text, code,
            procedure->Body() ? procedure->Body()->LookupLocal(name, 0) : nullptr);
        OwnedStr replacement(
            StrDupN((std::string(procedure->Name()) + "#" + std::to_string(position)).c_str()));
        // A replaced parameter of a user type is filed as an enum instead, which also makes the
        // type name test below skip it.
        if (typeName) type = DtypeEnum;
        try {
            parameter =
                procedure->AddParameter(replacement.get(), type, passing, isArray, spare.release());
        } catch (SymException) {
            parameter = nullptr;
        }
    }
    if (!parameter) return;
    parameter->SetLine(CurrentLine());
    if (typeName && type == DtypeUserType) parameter->SetTypeName(typeName);
    // Parameters of a nested Declare are left out of the listing, as its head is in
    // BeginProcedure.
    if (!savedProcedure) TraceEvent(EventParameter, parameter, 0);
}

uint32_t ParserBase::ParameterCount() const {
    return procedure ? UnsignedArg(procedure->ParamCount()) : 0;
}

void ParserBase::SetReturnType(int32_t typeToken) {
    if (procedure) procedure->SetReturnDataType(TypeOfToken(typeToken));
}

void ParserBase::SetReturnTypeName(char* typeName) {
    int32_t token = TokIdent;
    MapAddressTypeToken(token, typeName);
    // Ownership is taken after the mapping call, which receives typeName first; the string is then
    // freed on every path below.
    OwnedStr owned(typeName);
    if (!procedure) return;
    if (token != TokIdent)
        procedure->SetReturnDataType(TypeOfToken(token));
    else
        procedure->SetReturnUserType(typeName);
}

// ---- Procedure end ----

// "Alias:" and "LinkSym:" texts; others are reported by the word before the colon.
void ParserBase::ApplyProcedureTexts(const StringList* texts, OwnedStr& alias) {
    // A null list ends the loop at once. A later "Alias:" text replaces an earlier one and also
    // the alias passed to EndProcedure.
    for (int32_t i = 0; texts && i < texts->Count(); i++) {
        const char* text = texts->GetAt(i);
        const char* colon = std::strchr(text, ':');
        const std::string word(text, colon ? static_cast<size_t>(colon - text) : std::strlen(text));
        if (colon && CompareNoCase(word.c_str(), "Alias") == 0) {
            alias.reset(StrDupN(colon + 1));
        } else if (colon && CompareNoCase(word.c_str(), "LinkSym") == 0) {
            // Splits the list at commas and skips empty pieces: "a,,b" adds a, steps over the
            // empty piece, then adds b. The length is passed along because a piece is not
            // null-terminated at its comma.
            for (const char* p = colon + 1; *p;) {
                const char* end = std::strchr(p, ',');
                const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
                if (length) procedure->AddLinkSymN(p, static_cast<uint32_t>(length));
                p += length + (end ? 1 : 0);
            }
        } else {
            Error(MsgError, "unrecognized procedure attribute \"%s\"", word.c_str());
        }
    }
}

// Inline, NoInline and Pure are refused on the kind of procedure noun names.
void ParserBase::RefuseCodeAttributes(uint32_t word, const char* noun) {
    const char* name = procedure->Name();
    // ISR names are stored with a leading "~", which is left out of the messages.
    if (*name == '~') name++;
    // The tests are independent, so a procedure with several of these attributes gets a message
    // for each. The bits are not cleared here; callers clear them from their own word.
    if (word & ProcInline)
        Error(MsgError, "\"%s\" the 'Inline' attribute is not valid with %s", name, noun);
    if (word & ProcNoInline)
        Error(MsgError, "\"%s\" the 'NoInline' attribute is not valid with %s", name, noun);
    if (word & ProcPure)
        Error(MsgError, "\"%s\" the 'Pure' attribute is not valid with %s", name, noun);
}

// Applies the attributes that follow the head, then closes the procedure. Takes ownership of
// aliasText and base, but not of texts. Without a current procedure or a processor it does nothing
// else, and the context stays as it was.
void ParserBase::EndProcedure(uint32_t word, char* aliasText, Expression* base,
                              const StringList* texts) {
    OwnedStr alias(aliasText);
    std::unique_ptr<Expression> ownedBase(base);
    Processor* processor = TargetProcessor();
    if (!procedure || !processor) return;
    Procedure* p = procedure;
    // Must come before the alias is examined, since an "Alias:" text may supply or replace it.
    ApplyProcedureTexts(texts, alias);
    OwnedStr aliasCopy;
    if (alias) {
        std::string copy(alias.get());
        while (!copy.empty() && std::isspace(static_cast<unsigned char>(copy.back())))
            copy.pop_back();
        // After trailing blanks are cut, one closing parenthesis is dropped: "foo) " becomes
        // "foo". An alias starting with "=" is an expression whose parentheses belong to it, so
        // "=(x+1)" stays whole.
        if (alias.get()[0] != '=' && !copy.empty() && copy.back() == ')') copy.pop_back();
        if (!copy.empty()) {
            aliasCopy.reset(StrDupN(copy.c_str()));
            // The flag is set for an alias that still has text after trimming, so a blank one
            // counts as none.
            word |= ProcAliasDefined;
        }
    }
    // For an ISR the alias names another interrupt vector, not a symbol, so it must be one the
    // processor knows. It is recorded through SetAliasOf and kept away from SetAlias below.
    if (auto* isr = dynamic_cast<ISR*>(p)) {
        RefuseCodeAttributes(word, "ISR procedures");
        if (ownedBase) Error(MsgError, "\"%s\" ISR procedures may not be Based", p->Name() + 1);
        word &= ~(CodeAttributes | ProcAliasDefined);
        if (aliasCopy) {
            uint32_t vector = 0;
            if (processor->FindVector(aliasCopy.get(), vector))
                isr->SetAliasOf(aliasCopy.get());
            else
                Error(MsgError, "Alias target \"%s\" is not a valid ISR vector name",
                      aliasCopy.get());
            aliasCopy.reset();
        }
    } else if (word & ProcDeclared) {
        RefuseCodeAttributes(word, "Declared procedures");
        word &= ~(CodeAttributes | ProcAliasDefined);
        // The alias is set here because ProcAliasDefined was just cleared, which makes the general
        // SetAlias below pass over Declared procedures.
        if (aliasCopy) p->SetAlias(aliasCopy.get(), true);
    }
    if (ownedBase) {
        // For an ISR or Declared procedure the code attributes are already cleared from word, so
        // this call does not report them a second time.
        RefuseCodeAttributes(word, "Based procedures");
        // The expression is tied to the procedure's body and context before its ownership passes
        // to the procedure.
        ownedBase->SetContext(p->Body(), p);
        p->SetBaseExpression(ownedBase.release());
        word &= ~CodeAttributes;
    }
    // When both are given, Inline wins and NoInline is dropped without a message.
    if (word & ProcInline) word &= ~ProcNoInline;
    if ((word & ProcAliasDefined) && aliasCopy) p->SetAlias(aliasCopy.get(), true);
    word &= ~AccessBits;
    if (word) p->SetFlags(word);
    // Blocks still open in the body are unwound while the procedure is current; after PopContext
    // they would no longer belong to the current context.
    UnwindTo(KindProcedureBody);
    // savedProcedure tells a nested Declare from an outermost procedure, and PopContext clears it,
    // so this test has to come first.
    if (!savedProcedure) AddProcedureEnd(p);
    PopContext();
}
