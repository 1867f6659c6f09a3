#include "compiler/routines/procedure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/constant.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/label.h"
#include "compiler/routines/nesting.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/miscstmt.h"
#include "compiler/tree/statement.h"
#include "compiler/tree/term.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/range.h"
#include "compiler/tree/versions.h"

namespace {

// Enters a new local through a procedure; a refused one is deleted, and a table
// exception deletes it before it is passed on.
Symbol* EnterLocal(Procedure* procedure, Symbol* symbol, bool intoCurrent) {
    if (!symbol) return nullptr;
    try {
        if (procedure->AddLocalSymbol(symbol, intoCurrent)) return symbol;
    } catch (SymException) {
        delete symbol;
        throw;
    }
    delete symbol;
    return nullptr;
}

// The C text output of the compilation, as opposed to TQVM code.
// The name of a user type of a return value or parameter, by its type code.
const char* UserTypeNoun(int32_t type) {
    switch (type) {
    case DtypeEnumType:
    case DtypeEnum: return "enumeration";
    case DtypeStructType:
    case DtypeStruct: return "structure";
    default: return "class";
    }
}

}  // namespace

// ---- Construction and parts ----

Procedure::Procedure(const char* name, int32_t dataType, Module* module, uint32_t flags,
                     Block* scope)
    : Symbol(name, dataType, module, flags & ProcAllowedFlags),
      code(module && IsCCodeType(module->CodeGenKind()) ? CodeTypeC : CodeTypeVm) {
    category = 2;
    if (module) {
        Block* parent = scope ? scope : module->CurrentScope();
        body = new ProcBlock(parent, "procedure", KindName(), this);
        currentBlock = body;
    }
    if (flags & ProcHasResult) SetReturnDataType(DtypeNull);
}

Procedure::~Procedure() {
    const bool returnValueInTable = returnValue && body && returnValue->Table();
    if (body) {
        delete body;
    } else {
        for (Parameter* p = params; p;) {
            Parameter* following = p->Next();
            delete p;
            p = following;
        }
    }
    if (!returnValueInTable) delete returnValue;
    for (VarRefSym* record : varRefs) delete record;
    if (RareParts* parts = rareParts.Get()) {
        delete parts->constResult;
        delete parts->argVersionTable;
        std::free(parts->aliasName);
        delete parts->baseExpr;
        std::free(parts->signature);
    }
    RareLists* lists = rareLists.Get();
    if (!lists) return;
    for (int32_t i = 0; i < lists->labelFixups.Count(); i++)
        delete static_cast<LabelFixup*>(lists->labelFixups.GetAt(i));
    for (int32_t i = 0; i < lists->callTargetLists.Count(); i++)
        delete static_cast<Symbol*>(lists->callTargetLists.GetAt(i));
}

void Procedure::SetReturnType(int32_t type, const char* typeName) {
    dataType = type;
    hasResult = type != DtypeNull;
    if (type != DtypeNull && !returnValue) {
        returnValue = new ReturnValue(this, type, GetModule());
        returnValue->SetBlock(body ? static_cast<Block*>(body) : block);
        returnValue->SetLine(line);
        returnValue->SetClass(ClassField());
        returnValue->SetFlagsMasked(SymPrivate);
        // The result holds no value until the body sets it (a String result starts empty).
        returnValue->SetInitialValueState(type != DtypeStr ? VersionUndefined : VersionUnknown);
        if (typeName) returnValue->SetTypeName(typeName);
        // A parameter of the function's own name keeps the table entry.
        if (body) body->GetSymTab(true, SymTabLocal)->Add(returnValue);
    }
    if (returnValue) {
        returnValue->SetDataType(type);
        returnValue->SetElementSize(type == DtypeStr ? StrDescSize : DataTypeSize(type));
    }
    if (body) body->SetKindName(type == DtypeNull || type == DtypeSub ? "subroutine" : "function");
}

void Procedure::SetReturnDataType(int32_t type) { SetReturnType(type, nullptr); }
void Procedure::SetReturnUserType(const char* typeName) { SetReturnType(DtypeUserType, typeName); }

void Procedure::SetTask(bool on) {
    if (!on) {
        flags &= ~ProcTask;
        return;
    }
    flags |= ProcTask;
    if (!body || body->FindSymbol("$stackSize", nullptr, 0, 4)) return;
    auto* constant = new Constant("$stackSize", DtypeUInt, uint32_t{0}, body);
    if (!body->GetSymTab(true, SymTabLocal)->Add(constant)) delete constant;
}

void Procedure::SetAlias(const char* text, bool copy) {
    if (RareParts* parts = rareParts.Get()) {
        std::free(parts->aliasName);
        parts->aliasName = nullptr;
    }
    if (!text || !*text) {
        if (!copy) std::free(const_cast<char*>(text));
        return;
    }
    rareParts.Own().aliasName = copy ? StrDupN(text) : const_cast<char*>(text);
}

void Procedure::SetBaseExpression(Expression* expression) {
    Expression* before = BaseExpression();
    if (before != expression) delete before;
    rareParts.Set(&RareParts::baseExpr, expression);
    if (!expression) {
        flags &= ~ProcBased;
        return;
    }
    flags |= ProcBased;
    if (block) expression->SetContext(block, nullptr);
}

Parameter* Procedure::AddParameter(const char* name, int32_t type, int32_t passing, bool isArray,
                                   Expression* defaultValue, bool atFront) {
    auto* parameter = new Parameter(name, type, passing, isArray, defaultValue, GetModule());
    if (defaultValue && body) defaultValue->SetContext(body, this);
    return AttachParameter(parameter, atFront) ? parameter : nullptr;
}

bool Procedure::AttachParameter(Parameter* parameter, bool atFront) {
    if (!parameter) return false;
    parameter->SetProcedure(this);
    if (body) {
        parameter->SetBlock(body);
        bool entered = false;
        try {
            entered = body->GetSymTab(true, SymTabLocal)->Add(parameter);
        } catch (SymException) {
            delete parameter;
            throw;
        }
        if (!entered) {
            delete parameter;
            return false;
        }
    }
    if (atFront) {
        parameter->SetNext(params);
        params = parameter;
    } else {
        parameter->AppendTo(&params);
    }
    paramCount++;
    return true;
}

Parameter* Procedure::GetParam(int32_t n) const {
    Parameter* p = params;
    while (p && n-- > 0) p = p->Next();
    return n < 0 ? p : nullptr;
}

int32_t Procedure::ParamCount(int32_t* required) const {
    if (required) {
        *required = 0;
        for (Parameter* p = params; p && !p->HasDefault(); p = p->Next()) (*required)++;
    }
    return paramCount;
}

// A plain block opened here belongs to the block it is nested in, as a statement.
Block* Procedure::EnterBlock(Block* statementBlock) {
    if (!statementBlock && currentBlock) {
        statementBlock = new Block(currentBlock, "block", nullptr);
        currentBlock->AddStatement(statementBlock, 0);
    }
    if (statementBlock) currentBlock = statementBlock;
    return currentBlock;
}

bool Procedure::LeaveBlock() {
    if (!currentBlock || currentBlock == body) return false;
    currentBlock = currentBlock->Parent();
    return true;
}

bool Procedure::AddStatement(Statement* statement, uint32_t lineNumber, Block* target) {
    if (!target) target = currentBlock;
    if (!target || !statement) return false;
    target->AddStatement(statement, lineNumber);
    return true;
}

// Each statement comes once (Statement::AddToProcedure keeps its mark).
void Procedure::RegisterStatement(Statement* statement) {
    if (statement) statements.Add(statement, false);
}

// ---- Local declarations ----

Symbol* Procedure::DeclareLocal(const char* name, int32_t type, void* dimensions,
                                uint32_t declFlags) {
    Module* module = GetModule();
    if (!module || !name || !*name) return nullptr;
    auto* variable = static_cast<Variable*>(module->NewVariable(name, type, dimensions, declFlags));
    if (!variable) return nullptr;
    const bool frame = !(declFlags & DeclStatic);
    variable->SetStorageClass(frame ? StorageFrame : StorageStatic);
    variable->SetVolatile((declFlags & DeclVolatile) != 0);
    // A frame-based local holds no value until it is assigned; a String is cleared, a
    // reference points at its object and a Based local lies on data of another.
    const bool undefined = frame && type != DtypeStr && !(declFlags & (VarByRef | DeclReference));
    variable->SetInitialValueState(undefined ? VersionUndefined : VersionUnknown);
    return EnterLocal(this, variable, true);
}

Symbol* Procedure::DeclareAlias(const char* name, void* dimensions, int32_t type,
                                Expression* host) {
    Module* module = GetModule();
    if (!module || !name || !*name) return nullptr;
    return EnterLocal(this, module->NewAliasObject(name, dimensions, type, host), true);
}

Symbol* Procedure::DeclareConstant(const char* name, int32_t type, Expression* value) {
    Block* target = LocalTarget(true);
    if (!target || !name || !*name) {
        delete value;
        return nullptr;
    }
    if (value) value->SetContext(target, this);
    return EnterLocal(this, new Constant(name, type, value, target), true);
}

Symbol* Procedure::DeclareEnum(const char* name) {
    Module* module = GetModule();
    if (!module || !name || !*name) return nullptr;
    return EnterLocal(this, new Enum(name, module), true);
}

Symbol* Procedure::DeclareStruct(const char* name) {
    Module* module = GetModule();
    if (!module || !name || !*name) return nullptr;
    return EnterLocal(this, new Struct(name, module, DtypeStructType), true);
}

Symbol* Procedure::DeclareUnion(const char* name) {
    Module* module = GetModule();
    if (!module || !name || !*name) return nullptr;
    return EnterLocal(this, new Union(name, module), true);
}

// Labels belong to the body, whatever block their statement stands in.
Symbol* Procedure::DeclareLabel(const char* name) {
    Module* module = GetModule();
    if (!module || !name || !*name) return nullptr;
    return EnterLocal(this, new Label(name, module), false);
}

Block* Procedure::LocalTarget(bool intoCurrent) const {
    Module* module = GetModule();
    const bool blockScoped = module && (module->OptionWord() & OptBlockScopedLocals);
    return intoCurrent && blockScoped && currentBlock ? currentBlock : body;
}

bool Procedure::AddLocalSymbol(Symbol* symbol, bool intoCurrent) {
    Block* target = LocalTarget(intoCurrent);
    if (!target || !symbol) return false;
    symbol->SetBlock(target);
    return target->GetSymTab(true, SymTabLocal)->AddOrThrow(symbol);
}

// ---- Lookup ----

Symbol* Procedure::FindSymbol(const char* name, ExprList* args, Block* from) {
    Block* start = from ? from : body;
    return start ? start->FindSymbol(name, args, 0, 4) : nullptr;
}

Symbol* Procedure::FindLabel(const char* name) {
    Symbol* found = FindSymbol(name);
    return found && found->Kind() == SymLabel ? found : nullptr;
}

int32_t Procedure::CountEnumMatches(const char* name, SymList* list) {
    return body ? body->CountEnumMatches(name, list) : 0;
}

// ---- Calls, link symbols and usage ----

void Procedure::NotePrivateReference(Symbol* symbol) {
    if (!symbol || !(flags & ProcInline) || (flags & SymPrivate)) return;
    if (symbol->IsPrivate() && symbol->Visibility() != VisLocal)
        rareLists.Own().privateRefs.Add(symbol, true);
}

void Procedure::AddCall(Procedure* callee) {
    if (!callee || calls.Contains(callee)) return;
    calls.Add(callee);
    for (uint32_t i = UseCount(); i > 0; i--) callee->MarkUsed();
}

void Procedure::AddCallsOf(Procedure* other) {
    if (!other) return;
    for (int32_t i = 0; i < other->calls.Count(); i++)
        AddCall(static_cast<Procedure*>(other->calls.GetAt(i)));
}

// Depth first as the calls lead, on a stack of its own: a chain of calls may be longer
// than the machine stack.
void Procedure::CollectCallees(ObjPtrList* list) {
    if (!list) return;
    std::vector<std::pair<Procedure*, int32_t>> path{{this, 0}};
    while (!path.empty()) {
        auto& [caller, next] = path.back();
        if (next == caller->calls.Count()) {
            path.pop_back();
            continue;
        }
        auto* callee = static_cast<Procedure*>(caller->calls.GetAt(next++));
        if (list->Contains(callee)) continue;
        list->Add(callee);
        path.emplace_back(callee, 0);
    }
}

// "module.name", "module.class::name", or with overloads the description in place of the
// name.
char* Procedure::CallListName() {
    Module* module = GetModule();
    if (!module || !*module->Name()) ThrowInternal("missing module name");
    if (!*Name()) ThrowInternal("missing procedure name");
    std::string text(module->Name());
    text += '.';
    if (Symbol* ownerClass = GetClass()) {
        text += ownerClass->Name();
        text += "::";
    }
    OwnedStr description(module->OverloadingAllowed() ? Describe(true, true) : nullptr);
    text += description ? description.get() : Name();
    return StrDupN(text.c_str(), static_cast<int>(text.size()));
}

// A procedure calling another from several places links the call once per place: only a
// repeat of the last entry is dropped here, the rest when the order is made.
void CallList::Add(Procedure* procedure) {
    if (!entries.empty() && entries.back() == procedure) return;
    entries.push_back(procedure);
    ordered = false;
}

const std::vector<Procedure*>& CallList::InNameOrder() {
    if (ordered) return entries;
    std::vector<std::pair<OwnedStr, Procedure*>> named;
    named.reserve(entries.size());
    for (Procedure* p : entries) named.emplace_back(OwnedStr(p->CallListName()), p);
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return SymCompare(a.first.get(), b.first.get(), true) < 0;
    });
    entries.clear();
    for (size_t i = 0; i < named.size(); i++)
        if (i == 0 || SymCompare(named[i - 1].first.get(), named[i].first.get(), true) != 0)
            entries.push_back(named[i].second);
    entries.shrink_to_fit();
    ordered = true;
    return entries;
}

const std::vector<Procedure*>& Procedure::Callers() {
    static const std::vector<Procedure*> none;
    CallLists* lists = callLists.Get();
    return lists ? lists->callers.InNameOrder() : none;
}

const std::vector<Procedure*>& Procedure::Callees() {
    static const std::vector<Procedure*> none;
    CallLists* lists = callLists.Get();
    return lists ? lists->callees.InNameOrder() : none;
}

void Procedure::LinkCall(Procedure* caller) {
    if (!caller) return;
    callLists.Own().callers.Add(caller);
    caller->callLists.Own().callees.Add(this);
}

void Procedure::AddSystemIsrs(int32_t a, int32_t b, int32_t c) {
    ISR_List& isrs = rareLists.Own().systemIsrs;
    isrs.Add(a);
    isrs.Add(b);
    isrs.Add(c);
}

void Procedure::AddLinkSyms(const char* a, const char* b, const char* c) {
    for (const char* text : {a, b, c})
        if (text) rareLists.Own().linkSyms.AddUnique(text);
}

void Procedure::AddLinkSymN(const char* text, uint32_t length) {
    if (text) rareLists.Own().linkSyms.AddUniqueN(text, static_cast<int>(length));
}

void Procedure::CollectLinkSyms(StringList* list) {
    if (!list) return;
    const StringList& own = LinkSyms();
    for (int32_t i = 0; i < own.Count(); i++) list->AddUnique(own.GetAt(i));
}

void Procedure::AddCallTargets(Symbol* list) {
    if (list) rareLists.Own().callTargetLists.Add(list, true);
}

// The place is taken now: the offset plus the data the item holds so far.
void Procedure::AddLabelFixup(Statement* label, Symbol* item, uint32_t offset) {
    const uint32_t place = offset + (item ? item->CodeSize() : 0);
    rareLists.Own().labelFixups.Add(new LabelFixup{label, item, place});
}

// Once the body's code is complete, each label's code offset goes into the data that
// needs it; the item adds the procedure's address when the procedure is placed.
void Procedure::ApplyLabelFixups() {
    const ObjPtrList& fixups = rareLists.Read().labelFixups;
    for (int32_t i = 0; i < fixups.Count(); i++) {
        auto* fixup = static_cast<LabelFixup*>(fixups.GetAt(i));
        Code* data = fixup->item ? fixup->item->CodeBuffer() : nullptr;
        if (data && fixup->label) data->PutWord(fixup->offset, fixup->label->CodeStart());
    }
}

void Procedure::NoteStrTemps(int32_t count) {
    if (count > strTempsNeeded) strTempsNeeded = count;
}

// A procedure reached again through its own calls (recursion) is not counted again.
void Procedure::MarkUsed() {
    if (marking) return;
    marking = true;
    if (Expression* base = BaseExpression()) base->AddRefs(true, block);
    for (int32_t i = 0; i < calls.Count(); i++) static_cast<Procedure*>(calls.GetAt(i))->MarkUsed();
    marking = false;
    Symbol::MarkUsed();
}

void Procedure::MarkUnused() {
    if (marking) return;
    marking = true;
    if (Expression* base = BaseExpression()) base->ReleaseRefs();
    for (int32_t i = 0; i < calls.Count(); i++)
        static_cast<Procedure*>(calls.GetAt(i))->MarkUnused();
    marking = false;
    Symbol::MarkUnused();
}

void Procedure::AddToList(ObjPtrList* list) {
    if (list) list->Add(this);
}

void Procedure::WarnUnused() {
    if ((WarningBits() & WarnUnusedProc) && UseCount() == 0)
        Error(MsgWarning, "%u|%s \"%s\" is not used", WarningNumber(WarnUnusedProc), KindName(),
              Name());
}

// ---- Symbol operations ----

int32_t Procedure::Kind() const { return SymProcedure; }
const char* Procedure::KindName() const { return dataType == DtypeSub ? "subroutine" : "function"; }

void Procedure::SetFlags(uint32_t value) {
    const uint32_t allowed = AllowedFlags();
    flags |= value & allowed;
    if (value & allowed & ProcUsed) kept = true;
}

// Making a procedure Private, or marking it a task or the entry point, keeps the
// attributes its declaration gave it; only the access bits are replaced.
void Procedure::SetFlagsMasked(uint32_t value) {
    if (value & SymAccessMask) flags &= ~SymAccessMask;
    flags |= value;
}

const char* Procedure::CPrefix() const { return (flags & ProcDeclared) ? "" : "vf_"; }

void Procedure::EmitInit(CodeGen* gen, Code* out) {
    Module* module = GetModule();
    const bool dropUnreferenced = module && (module->OptionWord() & OptUnreferencedCode);
    if (!dropUnreferenced || IsReferenced() || IsKept()) {
        if (body) body->EmitInitializations(gen, out);
    }
    if (Procedure* next = NextOverload()) next->EmitInit(gen, out);
}

bool Procedure::AddressKnown() const { return placed; }
uint32_t Procedure::Address() const { return code.base; }

void Procedure::PlaceAt(uint32_t address) {
    code.SetBase(address);
    placed = true;
    if (!IsCCodeType(CodeGenKind())) ReleaseNotes();
}

Code* Procedure::CodeBuffer() const { return const_cast<Code*>(&code); }
uint32_t Procedure::CodeSize() const { return codeSize; }
bool Procedure::OutputFlag() const { return inImage; }
void Procedure::SetOutputFlag(bool value) { inImage = value; }

int32_t Procedure::CheckAfterParse() { return body ? body->CheckAfterParse() : 0; }

// ---- Answers of the procedure operations ----

bool Procedure::IsBased() const { return BaseExpression() != nullptr; }
Procedure* Procedure::Self() { return this; }
bool Procedure::StrArgsNeedTemps() const { return !IsCCodeType(CodeGenKind()); }
int32_t Procedure::ReturnDataType() const { return dataType; }
int32_t Procedure::ReturnTypeFor(ExprList*) {
    return (flags & ProcRefResult) ? DtypeUInt : dataType;
}

ExprTerm* Procedure::Evaluate(int32_t, ExprList*, int32_t, int32_t) {
    ExprTerm* constResult = ConstResult();
    return constResult ? new ExprTerm(*constResult) : nullptr;
}

bool Procedure::CanEvaluate(int32_t, ExprList*, int32_t, int32_t) {
    return ConstResult() != nullptr;
}

bool Procedure::ReturnUsableIn(int32_t mode) const {
    if (dataType == DtypeSub) return false;
    if (mode == ArgValue) return true;
    if (mode == ArgByRef || mode == ArgArrayByRef || mode == ArgExternalByRef) return flags != 0;
    return false;
}

Symbol* Procedure::ReturnUserType() {
    return returnValue ? returnValue->GetUserType(true) : nullptr;
}

bool Procedure::BodyIsExecutable() const { return body && body->IsExecutable(); }

void Procedure::CheckCallLeftOut(ExprList*) {}

bool Procedure::HasSideEffects(ExprList*) {
    if (flags & ProcDeclared) return true;
    for (Parameter* p = params; p; p = p->Next())
        if (!p->IsObjectParam() && p->DeclaredPassing() == PassByRef) return true;
    if (!flowDone) return true;
    return BodyIsExecutable();
}

bool Procedure::StackUseKnown() const { return stackKnown; }
int32_t Procedure::ParamBytes() const { return paramBytes; }
bool Procedure::LocalsLaidOut() const { return localsLaidOut; }
bool Procedure::CallResultCastable() const { return true; }
bool Procedure::HasCode() const { return !generated || codeSize > 0; }
bool Procedure::EmitObjectArg(CodeGen*, Code*, Procedure*, Expression*) { return false; }

Expression** Procedure::CallObjectSlot() { return nullptr; }
uint32_t Procedure::AllowedFlags() const { return ProcAllowedFlags; }
bool Procedure::ReturnWarningApplies() const { return true; }
bool Procedure::IsBuiltIn() const { return false; }
bool Procedure::CheckArgType(Parameter*, Expression*, int32_t, int32_t*) { return false; }
bool Procedure::AcceptsArgType(Parameter*, int32_t) const { return false; }
Symbol* Procedure::ResultUserType(ExprTerm*) const {
    return returnValue ? returnValue->GetUserType(true) : nullptr;
}

int32_t Procedure::InlineFrameOffset() const {
    return (flags & ProcInline) ? rareParts.Read().inlineFrameOffset : 0;
}

// ---- Resolve ----

int32_t Procedure::Resolve() {
    if (resolved) return 0;
    resolved = true;
    if ((flags & ProcRefResult) && returnValue)
        returnValue->SetFlags(returnValue->Flags() | VarByRef);
    int32_t errors = LayoutParameters(true);
    if (body) body->SetKindName(KindName());
    int32_t offset = -paramBytes - 4;
    if (returnValue) errors += ResolveReturnValue(offset);
    for (Parameter* p = params; p; p = p->Next()) {
        p->SetAddress(static_cast<uint32_t>(offset), false);
        AttachArgumentAddress(p, offset);
        offset += static_cast<int32_t>(p->StorageSize());
    }
    errors += CheckDuplicateSignature();
    if (Procedure* next = NextOverload()) errors += next->Resolve();
    return errors;
}

// A parameter passed by address reaches its argument through the address the call put
// in its frame slot (TQVM), or through the pointer its C name stands for. It keeps its
// place in the parameter list.
void Procedure::AttachArgumentAddress(Parameter* parameter, int32_t offset) {
    if (!parameter->IsIndirect() || parameter->BaseExpression() || !body) return;
    Expression* address = IsCCodeType(CodeGenKind()) ? new ExprRefAddr(parameter, body)
                                                     : new ExprRefAddr(offset, body);
    parameter->SetBase(address, false);
    parameter->SetOutputFlag(true);
}

// The result's type, its check and its place below the parameters.
int32_t Procedure::ResolveReturnValue(int32_t offset) {
    Symbol* found = FindSymbol(Name());
    if (!found || found != returnValue) return 0;
    int32_t errors = 0;
    if (returnValue->DataType() == DtypeUserType)
        errors += ResolveReturnUserType();
    else
        errors += returnValue->Check();
    const int32_t size = static_cast<int32_t>(returnValue->StorageSize());
    returnValue->SetAddress(static_cast<uint32_t>(offset - size), false);
    if (LanguageMode() == LangBasicX) errors += CheckBasicXResult();
    return errors;
}

int32_t Procedure::ResolveReturnUserType() {
    const char* typeName = returnValue->TypeName() ? returnValue->TypeName() : "";
    UserType* type = returnValue->GetUserType(true);
    if (!type) {
        SetDataType(DtypeUndefined);
        returnValue->SetDataType(DtypeUndefined);
        Symbol* other = body ? body->FindSymbol(typeName, nullptr, 0, 4) : nullptr;
        if (other)
            Error(MsgError, "the type \"%s\" is invalid as a return type for a function",
                  other->Name());
        else
            Error(MsgError, "unknown type \"%s\" used as a return type for a function", typeName);
        return 1;
    }
    type->Resolve();
    int32_t resolvedType = DtypeUserType;
    returnValue->ResolveUserTypeKind(resolvedType);
    returnValue->SetUserType(type);
    returnValue->SetElementSize(type->DataSize());
    SetDataType(resolvedType);
    const bool isPrivateType = type->IsPrivate() && !(type->Flags() & SymExternalCName);
    if (isPrivateType && !(flags & SymPrivate) && !IsBuiltIn()) {
        Error(MsgError, "a Public function cannot have a type that is a Private %s",
              UserTypeNoun(resolvedType));
        return 1;
    }
    return 0;
}

// BasicX: an unsigned function begins with a Set statement; a String result is no value.
int32_t Procedure::CheckBasicXResult() {
    if (dataType == DtypeStr) returnValue->SetResultMark(false);
    if (dataType != DtypeUInt && dataType != DtypeULong) return 0;
    Statement* first = body ? body->FirstStatement() : nullptr;
    if (!first || first->Kind() != StmtKindSetType) {
        Error(MsgError, "functions of type %s must have a Set statement", ::DataTypeName(dataType));
        return 1;
    }
    if (static_cast<StmtSetType*>(first)->DataType() == dataType) return 0;
    first->Error(MsgError, "the type given in the Set statement must match the function type");
    return 1;
}

int32_t Procedure::LayoutParameters(bool countBytes) {
    int32_t errors = 0;
    int32_t n = 1;
    if (countBytes) paramBytes = 0;
    for (Parameter* p = params; p; p = p->Next()) {
        if (p->IsObjectParam()) {
            p->SetPosition(0);
            n = 1;
            errors += p->Check();
        } else {
            p->SetPosition(n++);
            errors += p->Resolve();
        }
        if (countBytes) CountParamBytes(p);
    }
    return errors;
}

void Procedure::CountParamBytes(Parameter* p) {
    const int32_t type = p->DataType();
    const bool byVal = p->DeclaredPassing() == PassByVal;
    const uint32_t refSize = DataTypeSize(DtypeRef);
    uint32_t size = 0;
    if ((type == DtypeUInt || type == DtypeULong) && byVal && LanguageMode() == LangBasicX) {
        p->SetStateFlag(false);
    } else if (type == DtypeStr) {
        size = byVal && IsCCodeType(CodeGenKind()) ? DataTypeSize(TargetAddrType) + 2 : refSize;
        if (byVal) p->SetStateFlag(false);
    } else if (type == DtypeStruct || type == DtypeClass) {
        size = refSize;
        if (byVal) p->SetStateFlag(false);
    }
    if (size == 0) size = p->GetPassing() == PassByRef ? refSize : DataTypeSize(type);
    paramBytes += static_cast<int32_t>(size);
}

// ---- Check ----

namespace {

// A call is checked after its callee (the callee's parameters and body first), so a chain
// of calls checks its bodies one inside the other. The machine stack holds so many of
// them at once; a callee met deeper has its signature checked at once and its body after
// the outermost body, from this list.
int nestedBodyChecks = 0;
std::vector<Procedure*> waitingBodies;

}  // namespace

int32_t Procedure::Check() {
    if (checkDone) return 0;
    int32_t errors = Resolve();
    Symbol::Check();
    errors += CheckIdentifier() + CheckParameters();
    if (nestedBodyChecks >= MaxNestedWalks) {
        waitingBodies.push_back(this);
        return errors;
    }
    if (nestedBodyChecks == 0) waitingBodies.clear();
    {
        NestedWalk nested(nestedBodyChecks);
        errors += CheckBody();
    }
    if (nestedBodyChecks > 0) return errors;
    while (!waitingBodies.empty()) {
        Procedure* waiting = waitingBodies.back();
        waitingBodies.pop_back();
        NestedWalk nested(nestedBodyChecks);
        errors += waiting->CheckBody();
    }
    return errors;
}

// The statements of the body (or the form of a declared one), then the overloads.
int32_t Procedure::CheckBody() {
    int32_t errors = 0;
    if (!(flags & (ProcDeclared | ProcBased))) {
        if (body) {
            if (Statement* first = body->FirstStatement()) first->AddToProcedure(false);
            errors += body->Check();
        }
        if (returnValue) returnValue->MarkUsed();
    } else if (!(flags & ProcExternalFile)) {
        errors += CheckDeclaredBody();
    }
    if ((flags & ProcDeclared) && !IsCCodeType(CodeGenKind())) {
        Error(MsgError, "external %s declarations are only available for native mode targets",
              "Sub");
        errors++;
    }
    if (Procedure* next = NextOverload()) errors += next->Check();
    return errors;
}

// Declared and Based routines are only a signature: no statements, no locals.
int32_t Procedure::CheckDeclaredBody() {
    const char* what = (flags & ProcBased) ? "Based" : "Declared";
    int32_t errors = 0;
    Statement* first = body ? body->FirstStatement() : nullptr;
    if (first && first != endStatement) {
        Error(MsgError, "\"%s\": %s routines may not contain any statements", Name(), what);
        errors++;
    }
    SymTab* table = body ? body->Symbols() : nullptr;
    for (Symbol* s = table ? table->Head() : nullptr; s; s = s->NextInTable()) {
        if (s->Kind() == SymParameter || s->Kind() == SymReturnValue) continue;
        Error(MsgError, "\"%s\": %s routines may not contain any local symbols", Name(), what);
        errors++;
        break;
    }
    flags &= ~ProcInline;
    if (flags & ProcBased) {
        if (BaseExpression()) errors += CheckBaseExpression();
        if (!errors && BaseExpression()) FileTableTargets();
        flags &= ~ProcDeclared;
    }
    return errors;
}

namespace {
// Whether an address expression leads back to a procedure, directly or through the
// address expressions of the Based procedures it names.
bool LeadsTo(Expression* expression, Procedure* target, int32_t depth) {
    if (!expression || depth > 64) return false;
    if (expression->UsesSymbol(target)) return true;
    auto* named = dynamic_cast<Procedure*>(expression->GetSymbol());
    return named && named != target && LeadsTo(named->BaseExpression(), target, depth + 1);
}
}  // namespace

int32_t Procedure::CheckBaseExpression() {
    Expression* baseExpr = BaseExpression();
    int32_t errors = baseExpr->InferType(0) + baseExpr->Check(ArgValue, 0);
    baseExpr->MarkUsage(ArgValue);
    const int32_t type = baseExpr->DataType();
    if (type != DtypeUndefined && !TypeHasAttr(type, AttrIntegral)) {
        Error(MsgError, "\"%s\": base expression must be integral, actual type is %s", Name(),
              baseExpr->TypeName(0));
        errors++;
    }
    if (LeadsTo(baseExpr, this, 0)) {
        Error(MsgError, "based %s \"%s\" is recursively defined", KindName(), Name());
        errors++;
        SetDataType(DtypeUndefined);
        SetBaseExpression(nullptr);
    }
    return errors;
}

int32_t Procedure::CheckSpecial() {
    int32_t errors = 0;
    if (!IsReferenced()) FlowPass(0);
    if (flags & (ProcEntryPoint | ProcUserInit | ProcUserTask)) {
        const char* noun = (flags & ProcUserTask)   ? "user task"
                           : (flags & ProcUserInit) ? "user init"
                                                    : "entry point";
        errors += CheckSpecialSignature(noun);
    }
    if (flags & ProcInline) {
        if (inlineRecursion) {
            Error(MsgError, "Inline Sub \"%s\" cannot be recursive", Name());
            errors++;
        }
        if (!(flags & SymPrivate) && IsCCodeType(CodeGenKind()) && PrivateRefs().Count()) {
            Error(MsgError, "Public inline procedure \"%s\" cannot refer to a private identifier",
                  Name());
            errors++;
        }
    }
    if (Procedure* next = NextOverload()) errors += next->CheckSpecial();
    return errors;
}

// The entry point, the user init and the user task have fixed signatures.
int32_t Procedure::CheckSpecialSignature(const char* noun) {
    int32_t errors = 0;
    if (flags & ProcInline) {
        Error(MsgError, "The %s procedure \"%s\" may not have the Inline attribute", noun, Name());
        errors++;
    }
    Compiler* compiler = GetCompiler();
    if (compiler && compiler->SystemLibraryBuild()) return errors;
    if (dataType != DtypeSub) {
        Error(MsgError, "The %s \"%s\" must be a Sub", noun, Name());
        return errors + 1;
    }
    if (!(flags & ProcUserTask)) {
        if (paramCount == 0) return errors;
        Error(MsgError, "The %s Sub \"%s\" must have zero parameters", noun, Name());
        return errors + 1;
    }
    Parameter* event = params;
    const bool fits = paramCount == 1 && event->DeclaredPassing() == PassByRef &&
                      event->DataType() == DtypeStruct && event->TypeName() &&
                      NameEquals(event->TypeName(), "os_event_t");
    if (fits) return errors;
    Error(MsgError, "The %s Sub \"%s\" must have one parameter of type ByRef %s", noun, Name(),
          "os_event_t");
    return errors + 1;
}

// ---- Finish ----

void Procedure::Finish() {
    if (finished) return;
    Symbol::Finish();
    if (!body) return;
    body->MarkUsage();
    if (!(WarningBits() & WarnUnusedParam) || !body->HasStatements()) return;
    for (Parameter* p = params; p; p = p->Next())
        if (!p->IsObjectParam() && !p->IsReferenced())
            p->Error(MsgWarning, "%u|parameter \"%s\" is not used", WarningNumber(WarnUnusedParam),
                     p->Name());
}

// ---- Flow ----

bool Procedure::RaiseLevel(int16_t value) { return FlowPass(value) != 0; }

namespace {

// A call runs its callee's pass first, so a chain of calls runs its passes one inside the
// other. The machine stack holds so many of them at once; a callee met deeper answers as
// a recursive one does (it may return, it has effects) and runs its pass after the
// outermost one, from this list.
int nestedFlows = 0;
std::vector<std::pair<Procedure*, int16_t>> waitingFlows;

}  // namespace

uint8_t Procedure::FlowPass(int16_t n) {
    if (nestedFlows == 0) waitingFlows.clear();
    uint8_t result;
    {
        NestedWalk nested(nestedFlows);
        result = NestedFlowPass(n);
    }
    if (nestedFlows > 0) return result;
    while (!waitingFlows.empty()) {
        auto [waiting, pass] = waitingFlows.back();
        waitingFlows.pop_back();
        NestedWalk nested(nestedFlows);
        waiting->NestedFlowPass(pass);
    }
    return result;
}

// Each level runs once; a procedure met again while its own pass runs is recursive.
uint8_t Procedure::NestedFlowPass(int16_t n) {
    // A procedure first reached at a later pass runs the passes before it first: its
    // versions are built in pass 0.
    if (n > 0 && flowLevel < n - 1 && !flowBusy) NestedFlowPass(static_cast<int16_t>(n - 1));
    SetLevel(n);
    if (flowLevel >= n) {
        if (n < 1) return 1;
        if (n <= 2) return flowResult12;
        return n == 3 ? hasEffect : 1;
    }
    if (flowBusy) {
        inlineRecursion = true;
        return 1;
    }
    if (body && nestedFlows > MaxNestedWalks) {
        waitingFlows.emplace_back(this, n);
        return 1;
    }
    if (Expression* baseExpr = BaseExpression()) {
        baseExpr->InferType(0);
        if (n == 0) rareParts.Own().baseExpr = SimplifyExpr(baseExpr, baseExpr->DataType());
    }
    uint8_t result = 1;
    if (body) {
        inlineRecursion = false;
        flowBusy = true;
        // Only whether the flow has begun is read later: one walk at the first pass marks
        // every statement, also those the flow leaves unvisited.
        if (flowLevel < 0) body->SetReachState(static_cast<int16_t>(n));
        if (n == 3) MarkLiveVersions(definitions);
        result = body->SetFlow(n) ? 1 : 0;
        flowBusy = false;
        flowLevel = n;
    }
    FlowReturnValue(n);
    if (n == 1 || n == 2) flowResult12 = result;
    if (n == 3) {
        flowDone = true;
        hasEffect = result && !DoesNothing();
        CloseBlockVersions(body);
        std::vector<Statement*>().swap(definitions);
    }
    return result;
}

// A plain Sub whose body keeps no live statement and has no object to build does nothing
// a caller could see, so that useless-code removal may drop its calls. Functions (a call
// gives a value), methods (which a derived class may override), interrupt, task and
// external procedures keep theirs.
bool Procedure::DoesNothing() const {
    constexpr uint32_t kept = ProcHasResult | ProcDeclared | ProcExternalFile | ProcBased |
                              ProcInterruptAttr | ProcNaked | ProcTask | ProcEntryPoint |
                              ProcUserInit | ProcUserTask;
    if (Kind() != SymProcedure || (flags & kept) || returnValue || !body ||
        body->HasLiveStatements())
        return false;
    SymTab* locals = body->Symbols();
    for (Symbol* s = locals ? locals->Head() : nullptr; s; s = s->NextInTable()) {
        Variable* variable = AsVariable(s);
        if (variable && variable->ClassType()) return false;
    }
    return true;
}

// The caller reads the result: its last version is used. A function of one assignment
// whose result is constant answers that constant to the calls.
void Procedure::FlowReturnValue(int16_t n) {
    VarVersion* version = returnValue ? returnValue->CurrentVersion() : nullptr;
    if (!version) return;
    if (n == 0) version->AddRef();
    if (n != 0 && n != 3) return;
    if (RareParts* parts = rareParts.Get()) {
        delete parts->constResult;
        parts->constResult = nullptr;
    }
    if (version->State() == VersionUndefined || (flags & ProcNoInline) || !body ||
        body->CountStatements() != 1 || !returnValue->AssignedOnce())
        return;
    if (ExprTerm* value = version->ConstValue(this))
        rareParts.Own().constResult = static_cast<ExprTerm*>(value->Clone(false));
}

// ---- Value tracking across calls ----

namespace {

Variable* TrackedVariable(Symbol* symbol) {
    auto* variable = AsVariable(symbol);
    return variable && variable->IsValueTracked() ? variable : nullptr;
}

}  // namespace

bool Procedure::IsLocal(const Variable* variable) const {
    Block* owner = variable->GetBlock();
    return owner && owner->GetProcedure() == this;
}

// Each procedure tracks a non-local variable on a chain of versions of its own, so that
// its values here say nothing of its values elsewhere.
Symbol* Procedure::GetVarRef(Symbol* variable) {
    Variable* tracked = TrackedVariable(variable);
    if (!tracked || IsLocal(tracked)) return nullptr;
    if (const auto at = varRefIndex.find(tracked); at != varRefIndex.end()) return at->second;
    OwnedStr key(QualifiedVarName(tracked));
    Symbol* record = FindVarRef(key.get());
    if (!record) {
        auto* made = new VarRefSym(tracked, key.get(), 0);
        varRefs.push_back(made);
        varRefsByName.emplace(made->NameKey(), made);
        record = made;
    }
    varRefIndex.emplace(tracked, record);
    return record;
}

// A record is found by its qualified name, case folded, only when a variable is first met:
// another variable of the same name shares it.
Symbol* Procedure::FindVarRef(const char* key) const {
    const auto [first, last] = varRefsByName.equal_range(FoldedHash(key));
    for (auto at = first; at != last; ++at)
        if (SymCompare(key, at->second->Name(), true) == 0) return at->second;
    return nullptr;
}

VarVersion* Procedure::CurrentVersion(Symbol* variable) {
    Variable* tracked = TrackedVariable(variable);
    if (!tracked) return nullptr;
    if (IsLocal(tracked)) return tracked->CurrentVersion();
    auto* record = static_cast<VarRefSym*>(GetVarRef(tracked));
    return record ? record->CurrentVersion(true) : nullptr;
}

VarVersion* Procedure::VersionOf(Symbol* variable, int32_t pinned) {
    Variable* tracked = TrackedVariable(variable);
    if (!tracked) return nullptr;
    if (IsLocal(tracked)) return tracked->NewVersion(pinned != 0);
    auto* record = static_cast<VarRefSym*>(GetVarRef(tracked));
    return record ? record->NewVersion(pinned != 0) : nullptr;
}

VersionChain* Procedure::VersionChainOf(Symbol* variable) {
    Variable* tracked = TrackedVariable(variable);
    if (!tracked) return nullptr;
    if (IsLocal(tracked)) return tracked->Versions();
    auto* record = static_cast<VarRefSym*>(GetVarRef(tracked));
    return record ? record->Shadow() : nullptr;
}

// A call may read every non-local variable and change it: the version before counts a
// use, and a new one of unknown value starts at the statement.
void Procedure::NewVersionsAtCall(Statement* statement, Expression* expression) {
    if (varRefs.empty() || (expression && !expression->HasCall())) return;
    // By index: a version made here may track a new variable and add a record.
    for (size_t i = 0; i < varRefs.size(); i++) {
        VarRefSym* record = varRefs[i];
        VarVersion* current = record->CurrentVersion(false);
        if (!current) continue;
        current->AddRef();
        Variable* variable = record->GetVariable();
        VarVersion* version =
            statement ? statement->NewVersion(variable, false) : VersionOf(variable, 0);
        if (version) version->SetMadeByCall(statement);
    }
}

// A variable passed by reference leaves the call with a new version, made through the
// argument's block so that the enclosing blocks record it.
VarVersion* Procedure::NewVersionForArg(ExprTerm* term, bool unknown) {
    VarVersion* before = term ? term->VersionRecord() : nullptr;
    if (!before) return nullptr;
    Variable* variable = before->GetVariable();
    Block* scope = term->GetBlock();
    VarVersion* version = scope ? scope->NewVersion(variable, false) : VersionOf(variable, 0);
    if (!version) return nullptr;
    SymTab*& argVersionTable = rareParts.Own().argVersionTable;
    if (!argVersionTable) argVersionTable = new SymTab(body, SymTabLocal);
    OwnedStr key(QualifiedVarName(variable));
    if (!argVersionTable->Lookup(key.get(), 0)) {
        auto* record = new VarRefSym(version, key.get(), 0);
        if (!argVersionTable->Add(record)) delete record;
    }
    if (unknown) {
        version->SetState(VersionUnknown, this);
        version->SetMadeByCall(term->GetStatement());
    }
    return version;
}

SymTab* Procedure::TakeCallVersions() {
    RareParts* parts = rareParts.Get();
    if (!parts) return nullptr;
    SymTab* taken = parts->argVersionTable;
    parts->argVersionTable = nullptr;
    return taken;
}

bool Procedure::CallChangesGlobals() const { return true; }

// The versions a call makes are made once, in the first pass (newVersions set): the
// non-local variables the routine may change (a call in an expression has its statement
// note them), and every variable passed by address, by either form of call.
bool Procedure::CallFlow(Expression* call, ExprList* args, Procedure* caller, Statement* statement,
                         bool newVersions) {
    SetArgModes(call, args, statement ? statement->GetBlock() : nullptr);
    if (!caller || !newVersions) return true;
    if (!call && CallChangesGlobals()) caller->NewVersionsAtCall(statement, nullptr);
    int32_t n = 0;
    for (Parameter* p = params; p; p = p->Next()) {
        if (p->Kind() != SymParameter || p->Position() == 0) continue;
        Expression* argument = args ? args->GetExpr(n) : nullptr;
        n++;
        if (argument && argument->Kind() == ExprKindTerm && p->DeclaredPassing() == PassByRef)
            caller->NewVersionForArg(static_cast<ExprTerm*>(argument), true);
    }
    return true;
}

// ---- Frame ----

int32_t Procedure::FrameBase() const { return -paramBytes - 4; }

void Procedure::AppendCode(Code* source) {
    if (!source || source->Size() == 0) return;
    code.AppendCode(source, 0);
    generated = true;
}

Expression* Procedure::Simplify(Expression* call, ExprList*) { return call; }
bool Procedure::EmitOutputCode(CodeGen*, Code*, int32_t, ExprList*) { return false; }
