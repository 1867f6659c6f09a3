// Call statements and task starts: finding the routine, checking the call, the
// ".Source" call of program-memory items, and the flow of calls.
#include "compiler/tree/callstmt.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/core/block.h"
#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/core/namestore.h"
#include "compiler/model/method.h"
#include "compiler/model/usertype.h"
#include "compiler/core/symtab.h"
#include "compiler/front/keywords.h"
#include "common/util/strings.h"
#include "common/util/numbers.h"
#include "compiler/model/progvar.h"
#include "compiler/model/variable.h"
#include "compiler/output/mapfile.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// A routine that is a subroutine or a function by the way it is called.
constexpr int32_t DtypeSubOrFunction = 45;
// The most parameter words a native task start passes.
constexpr uint32_t MaxTaskParamWords = 9;

// Both kinds are cast to Procedure once this test has passed, so a kind added here must derive
// from Procedure.
bool IsRoutine(const Symbol* s) {
    return s && (s->Kind() == SymProcedure || s->Kind() == SymMethod);
}

// The name of a call term without a leading '.'.
const char* CallName(const char* text) { return text && text[0] == '.' ? text + 1 : text; }

}  // namespace

// ---- StmtCall ----

StmtCall::StmtCall(Block* block, const char* name, ExprList* args, bool copy)
    : Statement(block),
      name(!name ? nullptr : copy ? StoreName(name) : StoreNameAndFree(const_cast<char*>(name))),
      args(args) {}

// name and args are not known yet. CheckTerm takes them from the last link of the term.
StmtCall::StmtCall(Block* block, Expression* callTerm) : Statement(block), callTerm(callTerm) {}

// args is freed only while the statement owns it. After CheckTerm the list is part of callTerm,
// and deleting both would free it twice.
StmtCall::~StmtCall() {
    if (ownsArgs) delete args;
    delete callTerm;
    delete callVersions;
    delete addressExpr;
}

int32_t StmtCall::Kind() const { return StmtKindCall; }

// Depends on CheckAfterParse having run first: a ".Source" call is marked handled there and must
// not be looked up as a routine here.
int32_t StmtCall::Check() {
    Statement::Check();
    if (handled) return 0;
    if (callTerm) {
        const int32_t errors = CheckTerm();
        // With target set, the term has already been resolved. Otherwise CheckTerm has only
        // supplied name and args, and the lookup by name still has to find the routine.
        if (errors || !name || target) return errors;
    }
    return CheckByName();
}

// A call written as a term: its last name is the routine, its arguments the call's.
int32_t StmtCall::CheckTerm() {
    // For a term such as "a.b(x)" the last link is "b", so name becomes "b" and args the list
    // holding x. What stands before the last link decides whether this is a method call, a
    // namespace routine or an access through an object.
    auto* term = dynamic_cast<ExprTerm*>(callTerm);
    if (!term) ThrowInternal("unexpected expression type", line, GetModule());
    callTerm->SetContext(block, nullptr);
    ExprTerm* last = term->LastLink();
    if (last->TermClass() != TermName) return Error(MsgError, "invalid subroutine invocation");
    if (!last->Text()) ThrowInternal("missing Call target name", line, GetModule());
    name = CallName(last->Text());
    // A list owned so far is released before the term's list is borrowed. Clearing ownsArgs keeps
    // the destructor from freeing the borrowed list and MarkUsage from counting its temporaries
    // twice.
    if (ownsArgs) delete args;
    args = last->Arguments();
    ownsArgs = 0;
    if (term->LinkCount() > 1) {
        if (CallsThroughObject(term)) return CheckMethodCall(term);
        if (TakeNamespaceRoutine(term)) return 0;
        // Neither form matched, so the whole term is kept as the object and the routine is looked
        // up by its last name. SetFlow marks the object as accessed, and CheckByName skips its
        // access check for methods named alone.
        object = term;
    }
    return 0;
}

// Argument types are inferred before the lookup because the lookup may choose among overloads by
// them. Errors add up over the steps, and the count is returned.
int32_t StmtCall::CheckByName() {
    if (!name) ThrowInternal("missing Call target information", line, GetModule());
    int32_t errors = 0;
    if (args) {
        args->SetContext(block, nullptr);
        errors += args->InferTypes(1);
    }
    // With overloading on, a call without arguments is looked up with an empty list instead of
    // null, so it is matched as a call with zero arguments. The list lives only as long as this
    // method.
    ExprList empty(nullptr);
    ExprList* lookup = args ? args : (OptimizeFlags() & OptOverloadingMask) ? &empty : nullptr;
    Symbol* found =
        nameScope ? nameScope->FindSymbol(name, lookup, 4) : FindHelperProc(name, lookup);
    const char* noun = subroutineWording ? "subroutine" : "identifier";
    if (found && found->Kind() == SymAmbiguousRef) {
        // ResolveOverloadSet says through reported whether it has already printed a message. If
        // so, the failure is counted as one error without a second message. Otherwise the name is
        // reported as undefined.
        int32_t reported = 0;
        found = ResolveOverloadSet(static_cast<AmbiguousRef*>(found), args, GetModule(),
                                   "subroutine", name, line, &reported, nullptr);
        if (!found)
            return errors + (reported != 0
                                 ? 1
                                 : Error(MsgError, "reference to undefined %s \"%s\"", noun, name));
    }
    if (!found) {
        // The arguments are still checked after this, so mistakes in them show up in the same run
        // as the unknown name.
        errors += Error(MsgError, "reference to undefined %s \"%s\"", noun, name);
        // A statement keyword misspelt ("Whille x < 3") reads as a call without 'Call'.
        const std::string hint = subroutineWording ? std::string() : MisspeltStatementHint(name);
        // The hint is a notice and is not added to the error count.
        if (!hint.empty()) Error(MsgNotice, "%s", hint.c_str());
        if (args) errors += args->CheckAll(0);
        return errors;
    }
    // CheckTarget sets target when found is a routine that may be called as a statement. The
    // access check below relies on its error count being zero.
    errors += CheckTarget(found);
    // A method named alone is one of the calling method's own object.
    if (found->Kind() == SymMethod && !errors && !object)
        errors += static_cast<Method*>(found)->CheckAccess(nullptr, GetProcedure(), block, line,
                                                           this);
    return errors;
}

// The tests run from the most specific message to the most general, and target is set only after
// they pass. It stays set when CheckCall then finds bad arguments, so a set target does not prove
// that the call is correct.
int32_t StmtCall::CheckTarget(Symbol* found) {
    const int32_t type = found->DataType();
    // Tested first because an undefined type would otherwise fall into the type test below and get
    // its less specific message.
    if (IsRoutine(found) && static_cast<Procedure*>(found)->IsBuiltIn() && type == DtypeUndefined)
        return Error(MsgError, "reference to undefined library function \"%s\"", name);
    if (type != DtypeSub && type != DtypeSubOrFunction) {
        // A function may stand as a call statement only if the target is not the VM, the option is
        // on, its type has the value attribute and the symbol is a routine. discardResult then
        // records that the result is dropped.
        const bool scalar = TypeHasAttr(type, AttrValue);
        if (CodeGenKind() != CodeTypeVm && (OptimizeFlags() & OptCallFunctions) && scalar &&
            IsRoutine(found)) {
            discardResult = 1;
        } else {
            return Error(MsgError, "illegal reference to %s \"%s\"", found->KindName(), name);
        }
    }
    if (!IsRoutine(found))
        return Error(MsgError, "illegal reference to %s \"%s\"", found->KindName(), name);
    target = static_cast<Procedure*>(found);
    // For a routine that can be either, CheckCall reports through resultType what this call makes
    // of it. With any type other than DtypeSub the call yields a value and cannot stand as a
    // statement. This is tested only when the arguments were accepted, so one mistake gives one
    // message.
    int32_t resultType = 0;
    int32_t errors = target->CheckCall(block, line, args, &resultType, this);
    if (!errors && type == DtypeSubOrFunction && resultType != DtypeSub)
        errors += Error(MsgError, "\"%s\" is not a subroutine when called this way", name);
    if (Procedure* caller = GetProcedure()) caller->NotePrivateReference(target);
    return errors;
}

// A program-memory item's ".Source" call names the file of its initial values. Written
// as a term, the call is one dotted name or a chain of the item and "Source", with the
// arguments on its last link.
int32_t StmtCall::CheckAfterParse() {
    // Returns 0 with handled unset for any call that is not of this form, which leaves it to
    // Check. The text comes from name if the call has one, otherwise from callTerm.
    const char* text = name;
    ExprList* given = args;
    OwnedStr joined;
    auto* term = text ? nullptr : dynamic_cast<ExprTerm*>(callTerm);
    // Here the single link already holds the full dotted name, such as "Table.Source".
    if (term && term->LinkCount() == 1) {
        text = term->Text();
        given = term->Arguments();
    } else if (term && term->LinkCount() == 2 && term->ExprTerm::Text() && term->Link(1)->Text()) {
        const char* member = term->Link(1)->Text();
        // A member text may carry its own dot. For "Table" and ".Source" the comparison yields 1
        // and skips that dot, for "Source" it yields 0, and both join to "Table.Source".
        joined.reset(StrCat3(term->ExprTerm::Text(), ".", member + (*member == '.')));
        text = joined.get();
        given = term->Link(1)->Arguments();
    }
    // The last dot is used, so "a.b.Source" gives the item name "a.b". The comparison ignores
    // case.
    const char* dot = text ? std::strrchr(text, '.') : nullptr;
    if (!dot || CompareNoCase(dot, ".Source") != 0) return 0;
    OwnedStr itemName(StrDupN(text, static_cast<int>(dot - text)));
    // A routine that happens to be named "Source" on some other kind of symbol is still an
    // ordinary call, so anything but a program-memory item is left alone.
    Symbol* item = FindHelperProc(itemName.get(), nullptr);
    if (!item || item->Kind() != SymProgMem) return 0;
    // Set before the call's arguments are checked: even a faulty ".Source" call is finished here,
    // and Check does not report it again as an undefined routine.
    handled = 1;
    return CheckSourceCall(static_cast<ProgVar*>(item), text, given);
}

// The file is read as the item's initial values.
int32_t StmtCall::CheckSourceCall(ProgVar* item, const char* callName, ExprList* given) {
    // Accepts exactly one argument, a string literal that is not empty. A missing argument gets
    // its own message, while extra arguments, other expressions and "" share the second one.
    Expression* first = given ? given->GetExpr(0) : nullptr;
    if (!first)
        return Error(MsgError, "an initialization file must be specified for the %s method",
                     callName);
    auto* text = dynamic_cast<ExprTerm*>(first);
    if (given->Count() > 1 || !text || text->TermClass() != TermString || !text->TextLength())
        return Error(MsgError, "a single string parameter must be specified for the %s method",
                     callName);
    // An item takes its initial values from one source only, so a path set by either route rules
    // out another.
    if (item->SourcePath() || item->GivenPath())
        return Error(MsgError, "an initializer for \"%s\" has already been specified",
                     item->Name());
    OwnedStr path(StrDupN(text->Text(), text->TextLength()));
    return item->SetInitFileChecked(path.get(), line);
}

// The statement's own flow is set first because it decides reachable. Unreachable calls, handled
// ones and those without a target add nothing to the flow of the callee, the object or the
// arguments.
bool StmtCall::SetFlow(int32_t state) {
    const bool result = Statement::SetFlow(state);
    if (!reachable || handled || !target) return result;
    Procedure* caller = GetProcedure();
    target->RunFlow(static_cast<int16_t>(state));
    // The object a method is called through is reached first (its indexes are read and
    // the calls in them made); the callee may read every argument, those passed by
    // reference included, before the call gives them new versions.
    if (object) object->MarkVarAccess(state, DtypeAny, 0, block);
    if (args) args->FlowPass(state, DtypeAny, 0, block, false);
    target->CallFlow(nullptr, args, caller, this, state == 0);
    // Only state 0 builds the call's versions and its address expression; later states reuse them.
    // The old ones are deleted first so that state 0 can run again without leaking.
    if (state == 0) {
        delete callVersions;
        callVersions = target->TakeCallVersions();
        // The scope is lent the list, and the statement still deletes it.
        if (StmtBlock* scope = block ? block->AsStmtBlock() : nullptr)
            scope->AddVersionSyms(callVersions);
        // A based routine is called through an address computed at the call. The expression is
        // cloned because line, context and simplification belong to this call and must not change
        // the routine's own expression.
        if (target->IsBased() && target->BaseExpression()) {
            delete addressExpr;
            addressExpr = target->BaseExpression()->Clone(false);
            addressExpr->SetLine(line);
            addressExpr->SetContext(block, caller);
            addressExpr = SimplifyExpr(addressExpr, TargetAddrType);
        }
    }
    // Stands outside the state 0 block so that the clone made there is marked as read in every
    // state.
    if (addressExpr) addressExpr->MarkVarAccess(state, TargetAddrType, 0, block);
    return result;
}

// Adds up the string temporaries of the term, the arguments and the call itself, then notes the
// total once. Without a target there is nothing to mark.
void StmtCall::MarkUsage() {
    if (!target) return;
    target->MarkUsed();
    target->Finish();
    uint32_t temps = callTerm ? static_cast<uint32_t>(callTerm->MarkUsage(0)) : 0;
    // Arguments of a call by name or of a method are no part of the call's term.
    if (args && ownsArgs) temps += static_cast<uint32_t>(args->MarkUsage(0));
    // Runs for borrowed lists too: the callee's temporaries for a call do not depend on who owns
    // the argument list.
    if (args) {
        temps += static_cast<uint32_t>(target->StrTempsOfCall(args));
        target->AllocArgTemps(this, args);
    }
    NoteStrTemps(temps);
}

// An argument node without an expression prints nothing between its commas, as in "Call f(a, ,
// c)". No line end is written.
void StmtCall::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sCall %s(", indent, "", name ? name : "<null>");
    for (ExprList* node = args; node; node = node->Next()) {
        if (node != args) std::fputs(", ", file);
        if (node->GetExpression()) node->GetExpression()->Print(file, 0);
    }
    std::fputs(")", file);
}

// ---- StmtCallTask ----

StmtCallTask::StmtCallTask(Block* block, const char* taskName, ExprList* args, Expression* stack,
                           bool copy)
    : Statement(block),
      taskName(copy && taskName ? StrDupN(taskName) : const_cast<char*>(taskName)),
      args(args),
      stack(stack) {}

// taskName is either a copy or, with copy false, the caller's own string taken over, so a caller
// passing false must hand in memory that free accepts. task and stackVariable are not owned.
StmtCallTask::~StmtCallTask() {
    std::free(taskName);
    std::free(stackName);
    delete args;
    delete stack;
    delete size;
}

int32_t StmtCallTask::Kind() const { return StmtKindTaskStart; }

// Keeps its own copy and frees the previous one. A name set here makes Check use CheckStackByName
// instead of the stack expression; null goes back to the expression.
void StmtCallTask::SetStackName(const char* text) {
    std::free(stackName);
    stackName = text ? StrDupN(text) : nullptr;
}

// Takes ownership of value. sizeGiven records that the program wrote a size, since
// CheckStackExpression may later fill size itself from the array's length.
void StmtCallTask::SetStackSize(Expression* value) {
    delete size;
    size = value;
    sizeGiven = value != nullptr;
}

// The order matters: the stack check may set stackVariable and a size, and CheckSize needs both.
// The routine is marked as a task and recorded with the module only when every check has passed.
int32_t StmtCallTask::Check() {
    Statement::Check();
    int32_t errors = CheckTask();
    errors += stackName ? CheckStackByName() : CheckStackExpression();
    errors += CheckSize();
    // The words are counted of arguments the call check took.
    if (!errors && task && CodeGenKind() != CodeTypeVm && args) errors += CountParamWords();
    if (errors || !task) return errors;
    task->SetTask(true);
    if (Module* module = GetModule()) module->RecordTaskStart(this, task);
    return 0;
}

// Looks the routine up as a call by name does, but accepts far less: an AVR target and a
// user-defined subroutine that is no method. task is set only after these tests.
int32_t StmtCallTask::CheckTask() {
    int32_t errors = 0;
    if (args) {
        args->SetContext(block, nullptr);
        errors += args->InferTypes(1);
    }
    ExprList empty(nullptr);
    ExprList* lookup = args ? args : (OptimizeFlags() & OptOverloadingMask) ? &empty : nullptr;
    Symbol* found = taskName ? FindHelperProc(taskName, lookup) : nullptr;
    if (found && found->Kind() == SymAmbiguousRef) {
        // ReportAmbiguous can hand back one candidate through its last argument. The set is
        // deleted before found is replaced, so nothing may refer to it afterwards.
        auto* ambiguous = static_cast<AmbiguousRef*>(found);
        Symbol* single = nullptr;
        if (!(args && args->CheckAll(0)))
            GetModule()->ReportAmbiguous(ambiguous, "task", taskName, line, &single);
        delete ambiguous;
        found = single;
    }
    if (!found) {
        errors += Error(MsgError, "reference to undefined task \"%s\"", taskName ? taskName : "");
        if (args) errors += args->CheckAll(0);
        return errors;
    }
    Compiler* compiler = GetCompiler();
    if (!compiler || !compiler->TargetIsAVR())
        return errors + Error(MsgError, "CallTask is not supported");
    if (found->Kind() == SymMethod)
        return errors +
               Error(MsgError, "CallTask target routine \"%s\" cannot be a class method", taskName);
    // A function is refused even where a plain call could discard its result.
    if (found->Kind() != SymProcedure || found->DataType() != DtypeSub ||
        static_cast<Procedure*>(found)->IsBuiltIn())
        return errors + Error(MsgError,
                              "CallTask target routine \"%s\" must be a user-defined subroutine",
                              taskName);
    task = static_cast<Procedure*>(found);
    errors += task->CheckCall(block, line, args, nullptr, this);
    // Mode 1 is BasicX, where a task routine takes no parameters at all. In other modes parameters
    // are allowed, and CountParamWords limits them on native targets.
    if (LanguageMode() == 1 && task->ParamCount() > 0)
        errors +=
            Error(MsgError, "CallTask target routine \"%s\" must have zero parameters", taskName);
    return errors;
}

// A stack named by the program: a module-level Byte array of one dimension.
int32_t StmtCallTask::CheckStackByName() {
    Symbol* found = FindHelperProc(stackName, nullptr);
    if (!found) return Error(MsgError, "task stack \"%s\" is undefined", stackName);
    auto* variable = AsVariable(found);
    // An alias is accepted like a variable, provided that it is static, has one dimension and is
    // of type Byte.
    const bool fits = variable && (found->Kind() == SymVariable || found->Kind() == SymAlias) &&
                      variable->DimensionCount() == 1 &&
                      variable->StorageClass() == StorageStatic &&
                      variable->DataType() == DtypeByte;
    if (!fits)
        return Error(MsgError,
                     "task stack \"%s\" must be a module level, one dimensional byte array",
                     stackName);
    stackVariable = variable;
    // Without a given size the array supplies it: a stack of 100 bytes gives sizeValue 100. With
    // one, CheckSize works out the value instead.
    if (!size) {
        sizeKnown = 1;
        sizeValue = variable->TotalSize();
    }
    return 0;
}

// Three forms pass: a whole Byte array, a whole Byte parameter, or a two-byte value. BasicX takes
// only the first, and only at module level.
int32_t StmtCallTask::CheckStackExpression() {
    if (!stack) ThrowInternal("no stack specified for CallTask", line, GetModule());
    stack->SetContext(block, nullptr);
    int32_t errors = stack->InferType(1);
    errors += stack->Check(4, 0);
    if (errors) return errors;
    const bool basicX = LanguageMode() == 1;
    Symbol* symbol = stack->GetSymbol();
    auto* variable = AsVariable(symbol);
    auto* term = stack->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(stack) : nullptr;
    // Tells the whole array from one element: "stack(5)" has an argument, so it is treated as a
    // value and not as the array.
    const bool unindexed = term && term->ArgCount() == 0;
    const bool byteArray = variable && unindexed && variable->DataType() == DtypeByte &&
                           (symbol->Kind() == SymVariable || symbol->Kind() == SymAlias) &&
                           variable->DimensionCount() == 1;
    if (byteArray) {
        if (basicX && variable->StorageClass() != StorageStatic)
            return Error(
                MsgError,
                "task stack must be a module level, one dimensional byte array for BasicX");
        stackVariable = variable;
        // The length becomes a constant expression that CheckSize evaluates like a written size.
        // sizeGiven stays unset, so BasicX does not reject it.
        if (!size) size = ExprTerm::NewUnsignedInteger(block, variable->TotalSize());
        return 0;
    }
    if (!basicX && variable && symbol->Kind() == SymParameter && unindexed &&
        variable->DataType() == DtypeByte) {
        // A parameter does not tell how long the caller's array is, so no size is implied, and
        // CheckSize asks native targets for an explicit one.
        stackVariable = variable;
        return 0;
    }
    if (basicX)
        return Error(MsgError,
                     "task stack must be a module level, one dimensional byte array for BasicX");
    if (DataTypeStorageSize(stack->DataType()) != 2 && stack->DataType() != DtypeUndefined)
        return Error(MsgError, "task stack expression must evaluate to an integral value");
    return 0;
}

// Must follow the stack check, which may have filled size or stackVariable.
int32_t StmtCallTask::CheckSize() {
    int32_t errors = 0;
    if (sizeGiven && LanguageMode() == 1)
        return Error(MsgError, "specification of task stack size is not supported for BasicX");
    if (size) {
        size->SetContext(block, nullptr);
        errors += size->InferType(1);
        errors += size->Check(0, 0);
        // Only a constant makes the size known. A size computed at run time is valid, but
        // CheckStack then skips its comparison and the map row shows the size as unknown.
        if (ExprTerm* value = errors ? nullptr : size->GetConstValue(DtypeUInt)) {
            sizeKnown = 1;
            sizeValue = value->Word();
        }
    }
    // The VM needs neither a stack size nor the RTC, so its checks end here.
    if (CodeGenKind() == CodeTypeVm) return errors;
    if (!size && (!stackVariable || stackVariable->Kind() == SymParameter))
        errors += Error(MsgError,
                        "the task stack size must be specified or implied for native mode targets");
    Compiler* compiler = GetCompiler();
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    if (!device || !device->rtcEnabled || device->rtcFrequency == 0)
        errors += Error(MsgError, "CallTask requires the RTC to be enabled");
    return errors;
}

// Native task starts pass their arguments in 16-bit words.
int32_t StmtCallTask::CountParamWords() {
    // Starts from zero so that a repeated check does not add to an earlier count. A reference
    // takes one word, a four-byte value two and any smaller value one: a Byte, a four-byte value
    // and a reference make 1 + 2 + 1 = 4 words, well under the limit of 9.
    paramWords = 0;
    for (Parameter* p = task->FirstParam(); p; p = p->Next()) {
        const int32_t type = p->DataType();
        if (p->GetPassing() == PassByRef) {
            paramWords += 1;
        } else if (type == DtypeStr || (type >= DtypeSub && type <= 17) || type < 1 || type > 19) {
            // Thrown as an internal error because the call check has already accepted the
            // parameters by this point.
            ThrowInternal("unexpected parameter type for CallTask", line, GetModule());
        } else {
            paramWords += DataTypeStorageSize(type) == 4 ? 2 : 1;
        }
    }
    if (paramWords <= MaxTaskParamWords) return 0;
    return Error(MsgError,
                 "the task parameter list cannot exceed %u bytes total for native mode targets",
                 MaxTaskParamWords * 2);
}

// Follows the flow of a call, but the task runs on its own stack: no versions are taken over from
// it, and CallFlow always gets false where a call passes true in state 0.
bool StmtCallTask::SetFlow(int32_t state) {
    const bool result = Statement::SetFlow(state);
    if (!reachable || !task) return result;
    Procedure* caller = GetProcedure();
    task->RunFlow(static_cast<int16_t>(state));
    // The link between caller and task is made in state 3 only, so it is not repeated by the other
    // states.
    if (state == 3 && caller) task->LinkCall(caller);
    // The start reads its arguments and the stack it is given.
    if (!stackVariable && stack) stack->MarkVarAccess(state, TargetAddrType, 0, block);
    if (size) size->MarkVarAccess(state, DtypeAny, 0, block);
    if (args) args->FlowPass(state, DtypeAny, 0, block, false);
    if (args) task->CallFlow(nullptr, args, caller, this, false);
    return result;
}

// A stack held in a variable is marked directly. A computed one is an expression and may need
// string temporaries of its own, which are added to those of the size and the arguments.
void StmtCallTask::MarkUsage() {
    if (!task) return;
    task->MarkUsed();
    task->Finish();
    uint32_t temps = 0;
    if (stackVariable)
        stackVariable->MarkUsed();
    else if (stack)
        temps += static_cast<uint32_t>(stack->MarkUsage(0));
    if (size) temps += static_cast<uint32_t>(size->MarkUsage(0));
    if (args) {
        temps += static_cast<uint32_t>(args->MarkUsage(0));
        task->AllocArgTemps(this, args);
    }
    NoteStrTemps(temps);
}

// Works only with a known size, a referenced task and the warning switched on. An uncertain need
// is reported as such instead of being compared. Otherwise a stack of 40 bytes for a need of 64 is
// warned about, while one of exactly 64 passes.
void StmtCallTask::CheckStack() {
    if (!task || !task->IsReferenced() || !sizeKnown || !(warningWord & WarnTaskStackSize)) return;
    const uint32_t number = WarningNumber(WarnTaskStackSize);
    bool uncertain = false;
    const auto need = static_cast<uint32_t>(task->TaskStackNeed(true, &uncertain));
    if (uncertain)
        Error(MsgWarning, "%u|task stack size computation for \"%s\" is indeterminate", number,
              task->Name());
    else if (sizeValue < need)
        Error(MsgWarning, "%u|task stack for \"%s\" is too small, at least %u bytes is needed",
              number, task->Name(), need);
}

// The task's row of the map file's task table: a stack without a known size shows as
// unknown. Answers whether the stack the task needs is uncertain.
bool StmtCallTask::WriteMapRow(FILE* file) {
    // No row is written, and the answer is false, when the check found no routine or no stack.
    if (!task || (!stackVariable && !stack)) return false;
    return WriteTaskStackRow(file, task, sizeKnown ? sizeValue : 0, this, line);
}

// Shows the stack only when it was given by name; one given as an expression prints as "<null>".
void StmtCallTask::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sCallTask \"%s\", %s", indent, "", taskName ? taskName : "<null>",
                 stackName ? stackName : "<null>");
}
