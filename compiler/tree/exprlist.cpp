/*
 * Keeps the chains of expressions that tree nodes use as operands and arguments, and the stack of
 * constant terms used to compute constant values. A chain belongs to its first node: deleting that
 * node deletes the nodes behind it and their expressions, so code that reorders or drops nodes
 * unlinks them first. The forwarded passes walk the chain from the node they are called on and
 * skip nodes without an expression, summing error counts or combining answers. The value stack
 * owns the terms on it until Pop hands one over, and it leaves its built-in array for the heap
 * only when it needs more room.
 */
#include "compiler/tree/exprlist.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/tree/term.h"

// The context comes from the expression, but the line does not: it stays 0 until SetLine,
// SetPlace, PlaceAll or CopyContext gives one.
ExprList::ExprList(Expression* expression) : expression(expression) {
    if (!expression) return;
    procedure = expression->GetProcedure();
    statement = expression->GetStatement();
    cls = expression->GetClass();
}

// A copy clones every element, keeping their references, and the list's context.
ExprList::ExprList(const ExprList& other)
    : expression(other.expression ? other.expression->Clone(true) : nullptr),
      next(other.next ? new ExprList(*other.next) : nullptr) {
    CopyContext(&other);
}

// Deleting next recurses down the chain, so a node that is to go alone must have its next cleared
// beforehand, as RemoveAt does.
ExprList::~ExprList() {
    delete next;
    delete expression;
}

void ExprList::CopyContext(const ExprList* other) {
    if (!other) return;
    procedure = other->procedure;
    statement = other->statement;
    cls = other->cls;
    line = other->line;
}

void ExprList::Print(FILE* file, uint32_t flags) {
    // Starting from null, the text stays null when no node has an expression, hence the test
    // before writing.
    char* text = ToString(nullptr, flags);
    if (text) std::fputs(text, file);
    std::free(text);
}

// ---- Structure ----

ExprList* ExprList::NodeAt(int32_t position) const {
    // Positions count from 0. A negative position or one past the end answers null, which the
    // position-based methods rely on instead of checking the range themselves.
    if (position < 0) return nullptr;
    const ExprList* node = this;
    for (; node && position > 0; position--) node = node->next;
    return const_cast<ExprList*>(node);
}

ExprList* ExprList::Last() {
    ExprList* node = this;
    while (node->next) node = node->next;
    return node;
}

// At the front, the elements move one node back so that the first node, which holds
// the list's context, receives the new element.
void ExprList::Append(Expression* value, bool atFront) {
    if (!value) return;
    // An empty list takes a new first element in its own node, so that no gap is left.
    if (atFront && !expression) {
        expression = value;
        return;
    }
    // At the front, this adds an empty node at the end to make room for the shift below.
    Last()->next = new ExprList(atFront ? nullptr : value);
    if (!atFront) return;
    Expression* carry = value;
    // Each node takes the carried expression and passes on its own: putting x before a, b turns
    // the nodes a, b, null into x, a, b, and the null ends up in carry.
    for (ExprList* node = this; node; node = node->next) std::swap(node->expression, carry);
}

void ExprList::Concat(ExprList* other) {
    // The nodes of other are linked, not copied, so this list owns them from now on and the caller
    // must not delete them.
    if (other) Last()->next = other;
}

ExprList* ExprList::Join(ExprList* first, ExprList* second) {
    if (!first) return second;
    first->Concat(second);
    return first;
}

int32_t ExprList::Count() const {
    // Only the first node is tested for an expression: an empty list counts 0, while a later node
    // counts even when it holds none.
    int32_t count = expression ? 1 : 0;
    for (ExprList* node = next; node; node = node->next) count++;
    return count;
}

Expression* ExprList::GetExpr(int32_t position) const {
    ExprList* node = NodeAt(position);
    return node ? node->expression : nullptr;
}

ExprList* ExprList::GetRest(int32_t position) const {
    ExprList* node = NodeAt(position);
    return node ? node->next : nullptr;
}

ExprTerm* ExprList::GetConstValue(int32_t position) const {
    Expression* value = GetExpr(position);
    // Called without noCache, so the term remains the expression's and the caller must not delete
    // it.
    return value ? value->GetConstValue(DtypeAny) : nullptr;
}

void ExprList::Replace(Expression* value, bool deleteOld, int32_t position) {
    ExprList* node = NodeAt(position);
    if (!node) return;
    // Pass deleteOld as false when the old expression lives on elsewhere, for instance as an
    // operand inside value.
    if (deleteOld) delete node->expression;
    node->expression = value;
}

// The first node is the list itself and is never removed.
void ExprList::RemoveAt(int32_t position) {
    if (position <= 0) return;
    ExprList* before = NodeAt(position - 1);
    ExprList* node = before ? before->next : nullptr;
    if (!node) return;
    before->next = node->next;
    // Without this the destructor would delete the rest of the chain, which before now links to.
    node->next = nullptr;
    delete node;
}

Procedure* ExprList::GetProcedure() const {
    if (procedure) return procedure;
    return expression ? expression->GetProcedure() : nullptr;
}

namespace {
// A chain under construction: its head and last node.
struct Chain {
    ExprList* head = nullptr;
    ExprList* tail = nullptr;

    void Add(ExprList* node) {
        // Null is allowed because a run may have held nothing back.
        if (!node) return;
        if (tail)
            tail->Concat(node);
        else
            head = node;
        // The added node may head a whole run, so the tail moves on to its last node.
        tail = node;
        while (tail->Next()) tail = tail->Next();
    }
};

bool IsValuelessAddressOf(Expression* value) {
    return value && value->Kind() == ExprKindRefAddr && !value->ProducesValue();
}
}  // namespace

// Constants are generated first within each run between valueless address-of
// references, so that the operands that need code come last.
ExprList* ExprList::ConstantsFirst(ExprList* chain) {
    // Both groups keep their inner order. With @ as a valueless reference, x, 1, @, y, 2 becomes
    // 1, x, @, 2, y. The first node may change, so the caller must go on with the answered chain.
    Chain constants;
    Chain held;
    for (ExprList* node = chain; node;) {
        ExprList* following = node->next;
        // The node is cut loose so that Add moves it alone and not everything behind it.
        node->next = nullptr;
        Expression* value = node->expression;
        if (IsValuelessAddressOf(value)) {
            // The held operands go in before the reference, so nothing crosses it in either
            // direction; held then starts afresh for the next run.
            constants.Add(held.head);
            held = Chain();
            constants.Add(node);
        } else if (value && value->GetConstValue(DtypeAny)) {
            constants.Add(node);
        } else {
            held.Add(node);
        }
        node = following;
    }
    constants.Add(held.head);
    return constants.head;
}

// A numeric or Boolean operand of a string operation becomes CStr(operand).
int32_t ExprList::WrapInCStr(int32_t wanted, int32_t checkMode, uint32_t checkFlags) {
    if (wanted != DtypeStr || !expression) return 0;
    if (!TypeHasAttr(expression->RawType(), AttrBoolean | AttrEnum | AttrIntegral | AttrReal))
        return 0;
    // The call's argument list takes over the old expression, so it is overwritten below without
    // being deleted. Only this node's expression is wrapped, not those behind it.
    ExprTerm* call =
        ExprTerm::NewName(expression->GetBlock(), "CStr", new ExprList(expression), true, true);
    call->CopyAttributes(expression);
    // The attributes come from the operand, but the new call has yet to be checked itself.
    call->SetChecked(false);
    expression = call;
    int32_t errors = call->InferType(1);
    return errors + call->Check(checkMode, checkFlags);
}

// ---- Passes forwarded to the elements ----

Procedure* ExprList::SetContext(Block* block, Procedure* proc) {
    // The list records a procedure here only when it had to be derived from the block; one passed
    // in goes to the elements alone.
    if (!proc && block) {
        proc = block->GetProcedure();
        procedure = proc;
    }
    ForEach([&](Expression* e) { e->SetContext(block, proc); });
    return proc;
}

void ExprList::SetClass(Class* value) {
    cls = value;
    ForEach([&](Expression* e) { e->SetClass(value); });
}

void ExprList::SetObjectContext(Expression* context) {
    ForEach([&](Expression* e) { e->SetObjectContext(context); });
}

void ExprList::SetStatement(Statement* value, bool pass) {
    statement = value;
    // With pass false only this node's own field changes and the elements keep their statements.
    if (!pass) return;
    ForEach([&](Expression* e) { e->SetStatement(value); });
}

void ExprList::SetLine(uint32_t value) {
    line = value;
    ForEach([&](Expression* e) { e->SetLine(value); });
}

void ExprList::SetPlace(Class* value, uint32_t lineValue, int32_t column) {
    cls = value;
    line = lineValue;
    ForEach([&](Expression* e) { e->SetPlace(value, lineValue, column); });
}

bool ExprList::HoldsPlace(Class* value, uint32_t lineValue, int32_t column) const {
    bool holds = cls == value && line == lineValue;
    // ForEach cannot stop early, but once holds is false the remaining subtrees are no longer
    // examined.
    ForEach([&](Expression* e) { holds = holds && e->HoldsPlace(value, lineValue, column); });
    return holds;
}

void ExprList::PlaceAll(Class* value, uint32_t lineValue, int32_t column) {
    cls = value;
    line = lineValue;
    ForEach([&](Expression* e) { e->PlaceAll(value, lineValue, column); });
}

void ExprList::AttachNote(Symbol* dependent, uint32_t offset) {
    ForEach([&](Expression* e) { e->AttachNote(dependent, offset); });
}

int32_t ExprList::InferTypes(int32_t mode) {
    int32_t errors = 0;
    // The walk goes on after an error, so each element gets to report its own.
    ForEach([&](Expression* e) { errors += e->InferType(mode); });
    return errors;
}

int32_t ExprList::CheckAll(uint32_t flags) {
    int32_t errors = 0;
    ForEach([&](Expression* e) { errors += e->Check(0, flags); });
    return errors;
}

int32_t ExprList::MarkUsage(int32_t mode) {
    int32_t count = 0;
    ForEach([&](Expression* e) { count += e->MarkUsage(mode); });
    return count;
}

void ExprList::ReferenceSymbols(bool flag, Block* from) {
    ForEach([&](Expression* e) { e->AddRefs(flag, from); });
}

void ExprList::ReleaseSymbols() {
    ForEach([&](Expression* e) { e->ReleaseRefs(); });
}

void ExprList::DropRefRecords() {
    ForEach([&](Expression* e) { e->DropRefRecord(); });
}

void ExprList::CheckInitialized(int32_t mode) {
    ForEach([&](Expression* e) { e->CheckInitialized(mode); });
}

void ExprList::NoteCallIn(Procedure* proc) {
    ForEach([&](Expression* e) { e->NoteCallIn(proc); });
}

void ExprList::Reorder(int32_t wanted) {
    ForEach([&](Expression* e) { e->Reorder(wanted); });
}

void ExprList::WriteExternDecls(int32_t mode, CodeGen* gen, Code* code) {
    ForEach([&](Expression* e) { e->WriteExternDecls(mode, gen, code); });
}

void ExprList::SimplifyAll(int32_t wanted, bool firstOnly) {
    // Simplifying may answer a different root, which has to be stored back in the node; ForEach
    // passes just the pointer, so the loop is written out.
    for (ExprList* node = this; node; node = firstOnly ? nullptr : node->next)
        if (node->expression) node->expression = SimplifyExpr(node->expression, wanted);
}

bool ExprList::FlowPass(int32_t pass, int32_t type, int32_t flag, Block* from, bool firstOnly) {
    ForEach([&](Expression* e) { e->MarkVarAccess(pass, type, flag, from); }, firstOnly);
    return true;
}

int32_t ExprList::MaxTempDepth(int32_t mode, bool firstOnly) {
    int32_t deepest = 0;
    ForEach([&](Expression* e) { deepest = std::max(deepest, e->TempDepth(mode)); }, firstOnly);
    return deepest;
}

bool ExprList::AllFold(int32_t wanted, int32_t noCache) {
    // A node without an expression makes the answer false, unlike in the walks that skip it. The
    // first failure ends the loop, leaving later elements unfolded.
    for (ExprList* node = this; node; node = node->next)
        if (!node->expression || !node->expression->Fold(wanted, noCache)) return false;
    return true;
}

bool ExprList::AllQuery(int32_t query) {
    // True when no element refuses the query, and therefore also for an empty list.
    return !Any([&](Expression* e) { return !e->QueryCapability(query, 1); });
}

bool ExprList::AnyHasCall() const {
    return Any([](Expression* e) { return e->HasCall(); });
}

bool ExprList::HasUndefinedType() const {
    return Any(
        [](Expression* e) { return e->RawType() == DtypeNull || e->RawType() == DtypeUndefined; });
}

bool ExprList::UsesSymbol(Symbol* symbol) {
    return symbol && Any([&](Expression* e) { return e->UsesSymbol(symbol); });
}

bool ExprList::HasTermClass(int32_t termClass) {
    return Any([&](Expression* e) { return e->HasTermClass(termClass); });
}

char* ExprList::ToString(char* text, uint32_t flags) {
    bool first = true;
    for (ExprList* node = this; node; node = node->next) {
        if (!node->expression) continue;
        // The separator depends on what was written, not on position: a, null, b gives "a, b".
        if (!first) text = StrAppendN(text, ", ");
        text = node->expression->ToString(text, flags);
        first = false;
    }
    return text;
}

// ---- Code generation ----

void ExprList::GenerateCode(CodeGen* gen, int32_t wanted, Code* code) {
    // An empty node is an internal error here, whereas GenerateCodeAt passes over it silently.
    if (!expression) ThrowInternal("attempt to generate code for null expression", line);
    expression->GenerateCode(gen, wanted, code, 0);
}

void ExprList::GenerateCodeAt(int32_t position, CodeGen* gen, int32_t wanted, Code* code,
                              uint32_t flags) {
    Expression* value = GetExpr(position);
    if (value) value->GenerateCode(gen, wanted, code, flags);
}

// ---- ValueStack ----

void ValueStack::Init(int32_t n) {
    // Terms left from earlier use are deleted first. The capacity is exactly n even in the
    // built-in array: after Init(3) the fourth Push moves to a heap array of 6.
    Release();
    top = 0;
    if (n <= 0) return;
    capacity = n;
    entries = n <= OwnEntries ? own : new ExprTerm*[n];
}

// The stack doubles when full: evaluating a chain of n operators pushes n entries.
int32_t ValueStack::Push(ExprTerm* term) {
    // A stack that was never initialised, or was released, sets itself up on its first Push, so
    // calling Init is optional.
    if (!entries) {
        top = 0;
        capacity = OwnEntries;
        entries = own;
    } else if (top == capacity) {
        ExprTerm** grown = new ExprTerm*[capacity * 2];
        std::copy(entries, entries + top, grown);
        // The built-in array is part of the object and must not be deleted; Release makes the same
        // test.
        if (entries != own) delete[] entries;
        entries = grown;
        capacity *= 2;
    }
    entries[top++] = term;
    return top;
}

ExprTerm* ValueStack::Pop() {
    if (!entries || top == 0) return nullptr;
    return entries[--top];
}

ExprTerm* ValueStack::Top() const { return entries && top > 0 ? entries[top - 1] : nullptr; }

void ValueStack::DropTop(int32_t n) {
    // Deletes the terms, unlike Pop, and stops at the bottom when n exceeds the depth.
    for (; n > 0 && entries && top > 0; n--) delete entries[--top];
}

void ValueStack::SwapTop() {
    if (top >= 2) std::swap(entries[top - 1], entries[top - 2]);
}

void ValueStack::PushCopy(ExprTerm* term, bool adopt) {
    // A null term still pushes an empty one, so the depth grows by one in each case. With adopt
    // the stack takes the term itself; otherwise the caller keeps it.
    if (!term)
        PushEmpty();
    else
        Push(adopt ? term : new ExprTerm(*term));
}

void ValueStack::PushEmpty() { Push(new ExprTerm(nullptr)); }

void ValueStack::PushUnsignedLong(uint32_t value) {
    Push(ExprTerm::NewUnsignedLong(nullptr, value));
}

void ValueStack::PushReal(uint32_t low, uint32_t high) {
    Push(ExprTerm::NewReal(nullptr, low, high));
}

void ValueStack::PushString(const char* text, bool copy) {
    Push(ExprTerm::NewString(nullptr, text, copy));
}

void ValueStack::Release() {
    if (!entries) return;
    // Brings top to 0 before the storage goes, so the stack can be used again.
    DropTop(top);
    if (entries != own) delete[] entries;
    entries = nullptr;
    capacity = 0;
}

Symbol* ResolveOverloadSet(AmbiguousRef* set, ExprList* args, Module* module, const char* noun,
                           const char* name, uint32_t line, int32_t* reported, Symbol** fallback) {
    Symbol* single = nullptr;
    // Arguments that fail their check or have no usable type keep the ambiguity from being
    // reported as well. HasUndefinedType runs only when the check found no errors.
    const bool quiet = args && (args->CheckAll(0) || args->HasUndefinedType());
    *reported = quiet ? -1 : 0;
    // The first matching candidate is preferred, then the first non-matching one. This is read
    // before the set is deleted below.
    if (fallback) {
        SymList* listed =
            set->Matching() && set->Matching()->Count() ? set->Matching() : set->NonMatching();
        *fallback = listed && listed->Count() ? listed->At(0) : nullptr;
    }
    // Without a module nothing is reported: the count stays 0 and the answer is null.
    if (!quiet && module) *reported = module->ReportAmbiguous(set, noun, name, line, &single);
    delete set;
    return single;
}
