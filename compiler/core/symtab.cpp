#include "compiler/core/symtab.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"

namespace {

unsigned char FoldChar(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool IsEmpty(const char* text) { return !text || !*text; }

// A table of at most this many entries is searched by a walk over them: the index of a
// procedure's few parameters or a block's few locals would cost more than it saves.
constexpr size_t ScanLimit = 8;

}  // namespace

int SymCompare(const char* a, const char* b, bool fold, int32_t length) {
    if (IsEmpty(b) || length == 0) return IsEmpty(a) ? 0 : 1;
    if (IsEmpty(a)) return -1;
    if (fold) {
        // Equal bytes need no folding: names that share a long prefix are the common case.
        for (int32_t i = 0; length < 0 || i < length; i++) {
            const auto ra = static_cast<unsigned char>(a[i]);
            const auto rb = static_cast<unsigned char>(b[i]);
            if (ra == rb) {
                if (rb == 0) break;
                continue;
            }
            int ca = FoldChar(ra);
            int cb = FoldChar(rb);
            if (ca != cb) return ca - cb;
        }
        return 0;
    }
    int c = length > 0 ? std::strncmp(a, b, length) : std::strcmp(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---- SymList ----

SymList::SymList(bool owning, int32_t capacity, int32_t increment)
    : ObjPtrList(capacity, increment), owning(owning) {}

void SymList::Sort() { SortWith(CompareNames); }

SymList::~SymList() {
    if (owning)
        for (int32_t i = 0; i < Count(); i++) delete At(i);
}

int SymList::CompareNames(const void* a, const void* b) {
    const Symbol* sa = *static_cast<Symbol* const*>(a);
    const Symbol* sb = *static_cast<Symbol* const*>(b);
    if (!sa || !sb) return sa ? -1 : sb ? 1 : 0;
    return CompareUpper(sa->Name(), sb->Name());
}

void SymList::Merge(const SymList* other, bool skipPresent) {
    if (!other) return;
    for (int32_t i = 0; i < other->Count(); i++) Add(other->At(i), skipPresent);
}

bool SymList::ContainsName(const char* name, bool fold) const {
    for (int32_t i = 0; i < Count(); i++)
        if (At(i) && SymCompare(name, At(i)->Name(), fold) == 0) return true;
    return false;
}

// ---- QualName ----

QualName::QualName(const char* text) : copy(StrDupN(text)), offsets(0, 20) {
    char* path = copy;
    char* colons = nullptr;
    for (char* p = std::strstr(copy, "::"); p; p = std::strstr(p + 1, "::")) colons = p;
    if (colons && colons[2]) {
        *colons = 0;
        prefix = copy;
        path = colons + 2;
    }
    offsets.Add(static_cast<int32_t>(path - copy));
    for (char* p = std::strchr(path, '.'); p; p = std::strchr(p + 1, '.')) {
        *p = 0;
        offsets.Add(static_cast<int32_t>(p + 1 - copy));
    }
    count = offsets.Count();
}

QualName::~QualName() { std::free(copy); }

const char* QualName::Part(int32_t i) const {
    return i >= 0 && i < count ? copy + offsets.GetAt(i) : "";
}

void QualName::DropLast(int32_t n) { count = n >= count ? 0 : count - (n > 0 ? n : 0); }

// ---- SymTab ----

bool SymTab::NameOrder::operator()(const Symbol* a, const Symbol* b) const {
    int c = SymCompare(a->Name(), b->Name(), fold);
    if (c == 0 && fold) c = SymCompare(a->Name(), b->Name(), false);
    return c < 0;
}

bool SymTab::NameOrder::operator()(const char* text, const Symbol* s) const {
    return SymCompare(text, s->Name(), fold) < 0;
}

bool SymTab::NameOrder::operator()(const Symbol* s, const char* text) const {
    return SymCompare(s->Name(), text, fold) < 0;
}

SymTab::SymTab(Block* ownerBlock, int32_t type) : ownerBlock(ownerBlock), type(type) {}

SymTab::~SymTab() {
    Clear();
    if (overloads) {
        for (int32_t i = 0; i < overloads->Count(); i++) delete overloads->At(i);
        delete overloads;
    }
    if (Extras* x = extras.Get()) std::free(x->name);
    delete next;
    delete caseSensitiveList;
}

int SymTab::Compare(const char* text, const Symbol* symbol, int32_t length) const {
    bool fold = caseInsensitive && !(symbol->Flags() & SymCaseSensitive);
    return SymCompare(text, symbol->Name(), fold, length);
}

// The entry whose name equals the text: of the entries whose names fold alike, the
// first that compares equal by its own rule.
Symbol* SymTab::Find(const char* text) const {
    if (!text) text = "";
    return Find(text, FoldedHash(text));
}

Symbol* SymTab::Find(const char* text, uint32_t key) const {
    Symbol* first = RunHead(text, key);
    // The probe compared by the table's rule: only an entry that keeps its case in a
    // case-insensitive table is compared again, by its exact bytes.
    const bool ownRule = caseInsensitive && first && (first->Flags() & SymCaseSensitive);
    if (!ownRule || Compare(text, first) == 0) return first;
    return FindInRun(text);
}

// The run's first entry keeps its case and the text differs from it in case alone: the
// rare case, kept apart so that every other lookup passes without its frame.
Symbol* SymTab::FindInRun(const char* text) const {
    const std::vector<Symbol*>& sorted = InNameOrder();
    auto [from, last] =
        std::equal_range(sorted.begin(), sorted.end(), text, NameOrder(caseInsensitive));
    for (auto it = from; it != last; ++it)
        if (Compare(text, *it) == 0) return *it;
    return nullptr;
}

bool SymTab::SameRun(const char* a, const char* b) const {
    return SymCompare(a, b, caseInsensitive) == 0;
}

Symbol* SymTab::RunHead(const char* text, uint32_t key) const {
    if (runHeads.empty()) return ScanRunHead(text, key);
    const size_t mask = runHeads.size() - 1;
    // Names kept in the name store share one text: the same pointer needs no compare.
    for (size_t i = key & mask; Symbol* s = runHeads[i].symbol; i = (i + 1) & mask)
        if (runHeads[i].key == key && (s->Name() == text || SameRun(text, s->Name()))) return s;
    return nullptr;
}

// Of equal names the first in name order heads the run; of names alike to the byte, the
// one entered first, as in the index.
Symbol* SymTab::ScanRunHead(const char* text, uint32_t key) const {
    const NameOrder order(caseInsensitive);
    Symbol* found = nullptr;
    for (Symbol* s : entries)
        if (s->NameKey() == key && (s->Name() == text || SameRun(text, s->Name())) &&
            (!found || order(s, found)))
            found = s;
    return found;
}

void SymTab::IndexEntry(Symbol* symbol) {
    if (!runHeads.empty())
        IndexRunHead(symbol);
    else if (entries.size() > ScanLimit)
        RebuildRunHeads();
}

// The symbol heads its run when it comes first of it in name order: it takes the run's
// slot, or a new one. An equal name entered later stays behind the one entered first.
void SymTab::IndexRunHead(Symbol* symbol) {
    if (static_cast<size_t>(runCount + 1) * 4 > runHeads.size() * 3) {
        std::vector<RunSlot> old(std::max<size_t>(8, runHeads.size() * 2), RunSlot{nullptr, 0});
        old.swap(runHeads);
        runCount = 0;
        for (const RunSlot& slot : old)
            if (slot.symbol) IndexRunHead(slot.symbol);
    }
    const uint32_t key = symbol->NameKey();
    const size_t mask = runHeads.size() - 1;
    size_t i = key & mask;
    for (; runHeads[i].symbol; i = (i + 1) & mask) {
        Symbol* s = runHeads[i].symbol;
        if (runHeads[i].key == key && SameRun(symbol->Name(), s->Name())) {
            if (NameOrder(caseInsensitive)(symbol, s)) runHeads[i].symbol = symbol;
            return;
        }
    }
    runHeads[i] = RunSlot{symbol, key};
    runCount++;
}

// The entry at the position in name order leaves: the next of its run heads the run, or
// the run's slot is freed and the entries probed past it move back.
void SymTab::ForgetRunHead(size_t at) {
    if (at >= entries.size() || runHeads.empty()) return;
    Symbol* symbol = entries[at];
    const size_t mask = runHeads.size() - 1;
    size_t i = symbol->NameKey() & mask;
    while (runHeads[i].symbol && runHeads[i].symbol != symbol) i = (i + 1) & mask;
    if (!runHeads[i].symbol) return;
    if (at + 1 < entries.size() && SameRun(symbol->Name(), entries[at + 1]->Name())) {
        runHeads[i].symbol = entries[at + 1];
        return;
    }
    runHeads[i].symbol = nullptr;
    runCount--;
    for (size_t j = (i + 1) & mask; runHeads[j].symbol; j = (j + 1) & mask) {
        const size_t home = runHeads[j].key & mask;
        // The entry may fill the hole when its home lies outside (hole, j].
        if (((j - home) & mask) >= ((j - i) & mask)) {
            runHeads[i] = runHeads[j];
            runHeads[j].symbol = nullptr;
            i = j;
        }
    }
}

void SymTab::RebuildRunHeads() {
    runHeads.clear();
    runCount = 0;
    if (entries.size() <= ScanLimit) return;
    for (Symbol* s : entries) IndexRunHead(s);
}

size_t SymTab::Position(const Symbol* symbol) const {
    const std::vector<Symbol*>& sorted = InNameOrder();
    const NameOrder order(caseInsensitive);
    auto it = std::lower_bound(sorted.begin(), sorted.end(), symbol, order);
    for (; it != sorted.end() && !order(symbol, *it); ++it)
        if (*it == symbol) return static_cast<size_t>(it - sorted.begin());
    return sorted.size();
}

// The newcomers are sorted, equal names in the order they came, and merged in after the
// equal names entered before them.
const std::vector<Symbol*>& SymTab::InNameOrder() const {
    if (sortedCount < entries.size()) {
        const NameOrder order(caseInsensitive);
        const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(sortedCount);
        std::stable_sort(middle, entries.end(), order);
        std::inplace_merge(entries.begin(), middle, entries.end(), order);
        sortedCount = entries.size();
    }
    return entries;
}

Symbol* SymTab::FindOverload(const char* text, int32_t ordinal) const {
    if (!overloads) return nullptr;
    for (int32_t i = 0; i < overloads->Count(); i++) {
        Symbol* s = overloads->At(i);
        if (s->OverloadOrdinal() == ordinal && !s->SkipInOrdinalLookup() && Compare(text, s) == 0)
            return s;
    }
    return nullptr;
}

Symbol* SymTab::Lookup(const ScopeName& name, int32_t ordinal) const {
    if (IsEmpty(name.Text())) return nullptr;
    return LookupKeyed(name.Text(), name.Key(), ordinal);
}

Symbol* SymTab::LookupKeyed(const char* text, uint32_t key, int32_t ordinal) const {
    if (Symbol* s = Find(text, key)) {
        if (ordinal == 0 || ordinal == s->OverloadOrdinal()) return s;
        if (Symbol* overload = FindOverload(text, ordinal)) return overload;
    }
    return next ? next->LookupKeyed(text, key, ordinal) : nullptr;
}

Symbol* SymTab::LookupSymbol(const Symbol* procedure, int32_t ordinal) const {
    return procedure ? Lookup(procedure->Name(), ordinal) : nullptr;
}

Symbol* SymTab::LookupNth(const char* text, int32_t n) const {
    if (n == 0) return Lookup(text, 0);
    if (!overloads) return nullptr;
    for (int32_t i = 0; i < overloads->Count(); i++) {
        Symbol* s = overloads->At(i);
        if (Compare(text, s) == 0 && --n == 0) return s;
    }
    return nullptr;
}

bool SymTab::ScopeNameEquals(const char* a, const char* b, const Symbol* symbol) const {
    bool fold = caseInsensitive && !(symbol->Flags() & SymCaseSensitive);
    return a && b && SymCompare(a, b, fold) == 0 && SymCompare(b, a, fold) == 0;
}

// One qualifier names the symbol's block (the table owner in block-local tables); two
// name the module and the table owner.
bool SymTab::NamesScope(const Symbol* symbol, const QualName& q, int32_t qualifiers) const {
    if (qualifiers == 0) return true;
    Block* scope = type == SymTabLocal ? ownerBlock : symbol->GetBlock();
    if (!scope) return false;
    if (qualifiers == 1) return ScopeNameEquals(q.Part(0), scope->Name(), symbol);
    if (type != SymTabLocal || !ownerBlock) return false;
    Module* module = ownerBlock->GetModule();
    return module && ScopeNameEquals(q.Part(0), module->Name(), symbol) &&
           ScopeNameEquals(q.Part(1), ownerBlock->Name(), symbol);
}

Symbol* SymTab::FindQualified(const QualName& q, int32_t qualifiers) const {
    if (qualifiers > 2) return nullptr;
    for (const SymTab* t = this; t; t = t->next) {
        Symbol* s = t->Find(q.Part(qualifiers));
        if (s && t->NamesScope(s, q, qualifiers)) return s;
    }
    return nullptr;
}

Symbol* SymTab::LookupQualified(const ScopeName& name, uint32_t flags) const {
    const char* text = name.Text();
    if (type == SymTabClass && HasQualifierPrefix(text, "_this")) text += 6;
    if (IsEmpty(text)) return nullptr;
    if (text[0] == ':' && text[1] == ':') {
        if (type == SymTabClass) return nullptr;
        text += 2;
    }
    // A prefix taken off makes a new name; the name as given keeps its key.
    return text == name.Text() ? LookupBare(name, flags) : LookupBare(ScopeName(text), flags);
}

// The name without the prefixes that LookupQualified takes off.
Symbol* SymTab::LookupBare(const ScopeName& name, uint32_t flags) const {
    const char* text = name.Text();
    if (!(flags & LookupDotted) || !name.HasDot()) {
        // A single name: no qualifiers to check, and no copy to split (the common case).
        static const QualName none("");
        if (flags & LookupEnumMembers)
            if (Symbol* member = FindEnumMember(name, none, 0)) return member;
        return LookupKeyed(text, name.Key(), 0);
    }
    QualName q(text);
    const int32_t qualifiers = q.Count() - 1;
    if (flags & LookupEnumMembers)
        if (Symbol* member = FindEnumMember(q.Part(qualifiers), q, qualifiers)) return member;
    if (Symbol* found = FindByPath(q)) return found;
    if (Symbol* found = FindQualified(q, qualifiers)) return found;
    // A shortened name only counts when it is the placeholder of a reported name.
    for (int32_t n = qualifiers; n > 0; n--) {
        QualName shorter(text);
        shorter.DropLast(qualifiers + 1 - n);
        Symbol* found = FindQualified(shorter, n - 1);
        if (found) return found->DataType() == DtypeUndefined ? found : nullptr;
    }
    return nullptr;
}

// The first components name the scope: one the table owner (or its module), two the
// module and the owner of a block-local table; in other tables one names the module.
bool SymTab::NamesPathScope(const Symbol* symbol, const QualName& q, int32_t qualifiers) const {
    if (qualifiers == 0) return true;
    const Module* module =
        type == SymTabLocal && ownerBlock ? ownerBlock->GetModule() : symbol->GetModule();
    const char* moduleName = module ? module->Name() : nullptr;
    if (type != SymTabLocal)
        return qualifiers == 1 && ScopeNameEquals(q.Part(0), moduleName, symbol);
    const char* ownerName = ownerBlock ? ownerBlock->Name() : nullptr;
    if (qualifiers == 1)
        return ScopeNameEquals(q.Part(0), ownerName, symbol) ||
               ScopeNameEquals(q.Part(0), moduleName, symbol);
    return ScopeNameEquals(q.Part(0), moduleName, symbol) &&
           ScopeNameEquals(q.Part(1), ownerName, symbol);
}

// A symbol after at most two scope components; the components after it are members of
// a namespace, or of structure (or class) variables, walked to the last.
Symbol* SymTab::FindByPath(const QualName& q) const {
    const int32_t count = q.Count();
    for (const SymTab* t = this; t; t = t->next) {
        for (int32_t i = 0; i <= 2 && i + 2 <= count; i++) {
            Symbol* found = t->Find(q.Part(i));
            if (!found || !t->NamesPathScope(found, q, i)) continue;
            int32_t position = i + 1;
            if (position < count && found->Kind() == SymNamespace) {
                // The rest of the path is looked up among the namespace's members.
                SymTab* members = static_cast<Namespace*>(found)->MemberSymTab();
                std::string rest = q.Part(position);
                for (int32_t k = position + 1; k < count; k++) rest = rest + "." + q.Part(k);
                found = members ? members->LookupQualified(rest.c_str(), LookupDotted) : nullptr;
                position = count;
            } else if (position < count) {
                auto* variable = AsVariable(found);
                found = variable ? variable->FindMember(q, position) : nullptr;
            }
            if (found && position == count) return found;
        }
    }
    return nullptr;
}

// A member of an enumeration of the table chain; the last qualifier names the
// enumeration, the ones before it the enumeration's scope.
Symbol* SymTab::FindEnumMember(const ScopeName& member, const QualName& q,
                               int32_t qualifiers) const {
    // Most tables (every procedure's) hold no enumeration: nothing to walk.
    if (qualifiers > 3 || (extras.Read().enumerations.empty() && !next)) return nullptr;
    for (const SymTab* t = this; t; t = t->next) {
        for (Symbol* e : t->extras.Read().enumerations) {
            if (qualifiers > 0 && (!t->ScopeNameEquals(q.Part(qualifiers - 1), e->Name(), e) ||
                                   !t->NamesScope(e, q, qualifiers - 1)))
                continue;
            if (Symbol* found = static_cast<Enum*>(e)->FindMember(member, 0)) return found;
        }
    }
    return nullptr;
}

Symbol* SymTab::FindPrefix(const char* text, int32_t* index) const {
    int32_t n = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    int32_t i = 0;
    for (Symbol* s = head; s; s = s->NextInTable(), i++) {
        if (Compare(text, s, n) == 0) {
            if (index) *index = i;
            return s;
        }
    }
    if (index) *index = -1;
    return nullptr;
}

bool SymTab::Add(Symbol* symbol) {
    if (!symbol) return false;
    if (caseInsensitive && (symbol->Flags() & SymCaseSensitive)) {
        if (!next) {
            next = NewChained();
            next->SetOwnerSymbol(ownerSymbol);
            next->SetCaseSensitive(true);
        }
        return next->Add(symbol);
    }
    if (Find(symbol->Name(), symbol->NameKey())) return false;
    if (caseSensitiveList && !(symbol->Flags() & SymCaseSensitive) &&
        caseSensitiveList->ContainsName(symbol->Name(), true))
        return false;
    return Insert(symbol);
}

bool SymTab::AddOrThrow(Symbol* symbol) {
    if (!symbol) return false;
    if (!Add(symbol)) throw SymExceptionDuplicate;
    return true;
}

bool SymTab::AddAtListPosition(Symbol* symbol, int32_t n) {
    if (n < 0 || n > Count()) return false;
    if (n == Count()) return Add(symbol);
    if (!symbol || Find(symbol->Name(), symbol->NameKey())) return false;
    if (!Insert(symbol)) return false;
    // Move the symbol from the tail of the insertion order to position n.
    Unlink(symbol);
    Symbol* after = head;
    for (int32_t i = 0; i < n && after; i++) after = after->NextInTable();
    LinkBefore(symbol, after);
    return true;
}

bool SymTab::Insert(Symbol* symbol) { return InsertAt(symbol, true); }

bool SymTab::InsertAt(Symbol* symbol, bool chain) {
    if (!symbol) return false;
    entries.push_back(symbol);
    IndexEntry(symbol);
    if (symbol->Kind() == SymEnum) OwnExtras().enumerations.insert(symbol);
    if (caseInsensitive && (symbol->Flags() & SymCaseSensitive)) {
        if (!caseSensitiveList) caseSensitiveList = new SymList(false);
        caseSensitiveList->Add(symbol, false);
    }
    sortedByValue = false;
    if (!chain) return true;
    LinkBefore(symbol, nullptr);
    switch (type) {
    case SymTabNamespace:
        if (ownerSymbol) symbol->SetNamespace(ownerSymbol);
        symbol->SetVisibility(symbol->Flags() & SymPublic ? VisPublic : VisModule);
        break;
    case SymTabClass:
        if (ownerSymbol && ownerSymbol->Kind() == SymClass) symbol->SetClass(ownerSymbol);
        break;
    case SymTabGlobal: symbol->SetVisibility(VisPublic); break;
    case SymTabModule: symbol->SetVisibility(VisModule); break;
    case SymTabLocal: symbol->SetVisibility(VisLocal); break;
    default: break;
    }
    symbol->SetTable(this);
    return true;
}

void SymTab::AddOverload(Symbol* symbol, bool numbering) {
    if (!symbol) return;
    Symbol* present = Find(symbol->Name());
    if (!present || present == symbol) return;
    if (!overloads) overloads = new SymList(false);
    if (overloads->Contains(symbol)) return;
    if (numbering) {
        int32_t base = 1;
        for (int32_t k = overloads->Count() - 1; k >= 0; k--)
            if (Compare(symbol->Name(), overloads->At(k)) == 0) {
                base = overloads->At(k)->OverloadOrdinal();
                break;
            }
        if (present->OverloadOrdinal() == 0) present->SetOverloadOrdinal(base);
        symbol->SetOverloadOrdinal(base + 1);
    }
    overloads->Add(symbol, false);
}

void SymTab::AddOverloadEntry(Symbol* symbol) { AddOverload(symbol, true); }

// Puts the symbol into the insertion order before another, or last.
void SymTab::LinkBefore(Symbol* symbol, Symbol* after) {
    onlyPlainLevels = false;
    Symbol* before = after ? after->PreviousInTable() : tail;
    symbol->SetPreviousInTable(before);
    symbol->SetNextInTable(after);
    if (before)
        before->SetNextInTable(symbol);
    else
        head = symbol;
    if (after)
        after->SetPreviousInTable(symbol);
    else
        tail = symbol;
}

// Takes the symbol out of the insertion order, at once whatever its place; a symbol
// of another table's order (an index's entry) stays where it is.
void SymTab::Unlink(Symbol* symbol) {
    if (symbol->Table() != this) return;
    Symbol* before = symbol->PreviousInTable();
    Symbol* after = symbol->NextInTable();
    if (before)
        before->SetNextInTable(after);
    else if (head == symbol)
        head = after;
    else
        return;
    if (after)
        after->SetPreviousInTable(before);
    else
        tail = before;
    symbol->SetPreviousInTable(nullptr);
    symbol->SetNextInTable(nullptr);
}

bool SymTab::Remove(const char* text) {
    Symbol* symbol = Find(text);
    if (!symbol) return false;
    Unlink(symbol);
    const size_t at = Position(symbol);
    // The name-order walk goes on after the symbol before it.
    if (cursor == symbol) cursor = at > 0 ? entries[at - 1] : nullptr;
    ForgetRunHead(at);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
    sortedCount = entries.size();
    if (Extras* x = extras.Get()) {
        auto [first, last] = x->enumerations.equal_range(symbol);
        for (auto it = first; it != last; ++it)
            if (*it == symbol) {
                x->enumerations.erase(it);
                break;
            }
        x->byValue.clear();
    }
    sortedByValue = false;
    DeleteEntry(symbol);
    return true;
}

void SymTab::DeleteEntry(Symbol* symbol) {
    if (caseSensitiveList) caseSensitiveList->Remove(symbol);
    delete symbol;
}

void SymTab::Clear() {
    for (Symbol* s : entries) DeleteEntry(s);
    entries.clear();
    sortedCount = 0;
    runHeads.clear();
    runCount = 0;
    cursor = nullptr;
    if (Extras* x = extras.Get()) {
        x->enumerations.clear();
        x->byValue.clear();
    }
    sortedByValue = false;
    head = tail = nullptr;
}

Symbol* SymTab::Get(int32_t index) const {
    const std::vector<Symbol*>& entries = InNameOrder();
    return index >= 0 && index < static_cast<int32_t>(entries.size()) ? entries[index] : nullptr;
}

Symbol* SymTab::Head() const { return head; }

Symbol* SymTab::First(bool fromChain) {
    if (fromChain) return head;
    cursor = entries.empty() ? nullptr : InNameOrder().front();
    return cursor;
}

// The walk finds its place again by name: entries added meanwhile are met in order.
Symbol* SymTab::Next() {
    if (!cursor) return nullptr;
    const size_t at = Position(cursor) + 1;
    cursor = at < entries.size() ? entries[at] : nullptr;
    return cursor;
}

// The entries are ordered again by the table's new rule.
void SymTab::SetCaseSensitive(bool flag) {
    InNameOrder();
    caseInsensitive = !flag;
    std::stable_sort(entries.begin(), entries.end(), NameOrder(caseInsensitive));
    RebuildRunHeads();
    if (Extras* x = extras.Get()) {
        NameSet enums{NameOrder(caseInsensitive)};
        enums.insert(x->enumerations.begin(), x->enumerations.end());
        x->enumerations.swap(enums);
    }
    cursor = nullptr;
}

SymTab::Extras& SymTab::OwnExtras() {
    if (!extras.Get()) extras.Own().enumerations = NameSet(NameOrder(caseInsensitive));
    return extras.Own();
}

void SymTab::SetName(const char* text) {
    if (IsEmpty(text) && !extras.Get()) return;
    Extras& x = OwnExtras();
    std::free(x.name);
    x.name = IsEmpty(text) ? nullptr : StrDupN(text);
}

void SymTab::SortByValue() {
    std::vector<Symbol*>& byValue = OwnExtras().byValue;
    byValue = InNameOrder();
    std::stable_sort(byValue.begin(), byValue.end(),
                     [](const Symbol* a, const Symbol* b) { return a->Value() < b->Value(); });
    sortedByValue = true;
}

Symbol* SymTab::FindByValue(uint32_t value) {
    if (!sortedByValue) SortByValue();
    const std::vector<Symbol*>& byValue = extras.Read().byValue;
    auto it = std::lower_bound(byValue.begin(), byValue.end(), value,
                               [](const Symbol* s, uint32_t v) { return s->Value() < v; });
    return it != byValue.end() && (*it)->Value() == value ? *it : nullptr;
}

int32_t SymTab::CountEnumMatches(const char* text, SymList* list) const {
    int32_t matches = 0;
    for (Symbol* e : extras.Read().enumerations) {
        Symbol* member = static_cast<Enum*>(e)->FindMember(text, 0);
        if (!member) continue;
        matches++;
        if (list) list->Add(member, false);
    }
    return matches;
}

// Enumerations with a member of the name, in this scope and every enclosing one.
int32_t Block::CountEnumMatches(const char* text, SymList* list) const {
    int32_t matches = 0;
    for (const Block* b = this; b; b = b->parent)
        if (b->symbols) matches += b->symbols->CountEnumMatches(text, list);
    return matches;
}

SymTab* SymTab::NewChained() const { return new SymTab(ownerBlock, type); }

// ---- Passes ----

int32_t SymTab::CheckSymbols() {
    int32_t errors = 0;
    for (Symbol* s = head; s; s = s->NextInTable()) {
        int32_t kind = s->Kind();
        if (kind != SymProcedure && kind != SymParameter && kind != SymReturnValue)
            errors += s->Check();
    }
    return errors + (next ? next->CheckSymbols() : 0);
}

int32_t SymTab::SumOverProcedures(int32_t (Symbol::*procPass)(), int32_t (Symbol::*classPass)(),
                                  int32_t (SymTab::*tablePass)()) {
    int32_t errors = 0;
    for (Symbol* s = head; s; s = s->NextInTable()) {
        if (s->Kind() == SymProcedure)
            errors += (s->*procPass)();
        else if (s->Kind() == SymClass)
            errors += (s->*classPass)();
    }
    return errors + (next ? (next->*tablePass)() : 0);
}

int32_t SymTab::ResolveProcedures() {
    return SumOverProcedures(&Symbol::Resolve, &Symbol::ResolveMembers, &SymTab::ResolveProcedures);
}

int32_t SymTab::CheckProcedures() {
    return SumOverProcedures(&Symbol::Check, &Symbol::CheckMembers, &SymTab::CheckProcedures);
}

int32_t SymTab::CheckSpecials() {
    return SumOverProcedures(&Symbol::CheckSpecial, &Symbol::CheckMemberSpecials,
                             &SymTab::CheckSpecials);
}

int32_t SymTab::CheckConstructions() {
    int32_t errors = 0;
    for (Symbol* s = head; s; s = s->NextInTable())
        if (s->Kind() == SymVariable) errors += s->CheckConstruction();
    return errors;
}

// A symbol takes part in the level passes when it is used, kept, or unreferenced code
// is kept in its block.
static bool CountsAsUsed(const Symbol* s, uint32_t optimisation) {
    return s->IsReferenced() || s->IsKept() || !(s->BlockOptionBits() & optimisation);
}

void SymTab::PropagateLevels(int16_t value) {
    for (Symbol* s = head; s; s = s->NextInTable()) {
        if (s->Level() >= value || !CountsAsUsed(s, OptUnreferencedCode)) continue;
        if (s->Kind() == SymProcedure)
            s->RaiseLevel(value);
        else if (s->Kind() == SymNamespace || s->Kind() == SymClass)
            s->PropagateLevel(value);
    }
}

void SymTab::WarnUnused() {
    for (Symbol* s = head; s; s = s->NextInTable()) {
        if (s->Kind() == SymNamespace) {
            if (SymTab* members = static_cast<Namespace*>(s)->MemberSymTab()) members->WarnUnused();
            continue;
        }
        for (auto* p = dynamic_cast<Procedure*>(s); p; p = p->NextOverload()) p->WarnUnused();
    }
    if (next) next->WarnUnused();
}

int32_t SymTab::CheckAfterParse() {
    int32_t errors = 0;
    for (Symbol* s = head; s; s = s->NextInTable()) errors += s->CheckAfterParse();
    return errors;
}

// Every procedure that will generate code is finished, also one whose only calls lie in
// code that never runs: its locals need their storage all the same.
void SymTab::FinishAll() {
    for (Symbol* s = head; s; s = s->NextInTable()) {
        if (s->Kind() != SymProcedure || s->IsFinished() || s->IsSystemDefined() || !s->GetBlock())
            continue;
        if (s->IsKept() || s->IsReferenced() || !(s->BlockOptionBits() & OptUnreferencedCode))
            s->Finish();
    }
    for (Symbol* s = head; s; s = s->NextInTable()) {
        if (s->Kind() == SymProcedure || s->IsFinished() || s->IsSystemDefined()) continue;
        if (s->Kind() == SymNamespace || (s->GetBlock() && CountsAsUsed(s, OptUnreferencedVars)))
            s->Finish();
    }
}

// Of these kinds the level is only kept: it neither starts a flow pass nor reaches
// other symbols, and no pass reads it.
static bool HasPlainLevel(const Symbol* s) {
    switch (s->Kind()) {
    case SymVariable:
    case SymConstant:
    case SymAlias:
    case SymLabel:
    case SymParameter:
    case SymReturnValue: return true;
    default: return false;
    }
}

bool SymTab::RaiseLevel(int16_t value) {
    if (level >= value) return false;
    level = value;
    if (onlyPlainLevels) return false;
    bool plain = true;
    for (Symbol* s = head; s; s = s->NextInTable()) {
        plain = plain && HasPlainLevel(s);
        if (s->Level() < value) s->RaiseLevel(value);
    }
    onlyPlainLevels = plain;
    return false;
}

void SymTab::ListKind(FILE* file, int32_t kind, int32_t indent) {
    for (Symbol* s = head; s; s = s->NextInTable()) {
        if (s->Kind() != kind) continue;
        std::fprintf(file, "%*s", indent, "");
        s->WriteListing(file);
        std::fputc('\n', file);
    }
}

void SymTab::ListVariables(FILE* file, int32_t indent) {
    for (Symbol* s = head; s; s = s->NextInTable()) {
        switch (s->Kind()) {
        case SymVariable:
        case SymEnum:
        case SymConstant:
        case SymAlias:
        case SymProgMem:
        case SymPersistent:
            std::fprintf(file, "%*s", indent, "");
            s->WriteListing(file);
            std::fputc('\n', file);
            break;
        default: break;
        }
    }
}

// ---- C output ----

// The C definitions of the table, in five sections: enumerations, procedures,
// constants, everything else, and the code of public Inline procedures.
void SymTab::EmitCDefinitions(CodeGen* gen, Code* out, Module* filter, uint32_t flags,
                              int32_t level) {
    if (!WritesC(gen) || !out) return;
    int32_t depth = ownerBlock ? ownerBlock->Depth() + 1 + level : 0;
    Code sections[5] = {Code(out->codeType), Code(out->codeType), Code(out->codeType),
                        Code(out->codeType), Code(out->codeType)};
    auto emit = [&](Symbol* s, int32_t section) {
        if (!(flags & DefTypesOnly)) s->EmitCDefinition(depth, gen, &sections[section], flags);
    };
    for (Symbol* s = head; s; s = s->NextInTable()) {
        if (filter && s->GetModule() != filter) continue;
        switch (s->Kind()) {
        case SymEnum: emit(s, 0); break;
        case SymConstant: emit(s, 2); break;
        case SymProcedure:
            if (flags & DefTypesOnly) break;
            // The procedure, then each of its overloads.
            for (int32_t n = 0;; n++) {
                Symbol* p = n ? LookupNth(s->Name(), n) : s;
                if (!p) break;
                if ((flags & DefExtern) && p->IsPrivate()) continue;
                if (!CountsAsUsed(p, OptUnreferencedCode)) continue;
                emit(p, 1);
                if ((flags & DefExtern) && (p->Flags() & ProcInline) && p->CodeBuffer())
                    sections[4].AppendCode(p->CodeBuffer(), 0);
            }
            break;
        case SymStruct:
        case SymClass: {
            bool wanted = (flags & (DefTypesOnly | DefWithTypes)) ||
                          (s->Kind() == SymClass && (flags & DefDefinition));
            if (s->HasExternalCName() || !wanted) break;
            if (flags & (DefTypesOnly | DefWithTypes))
                gen->QueueTypeDecl(static_cast<UserType*>(s));
            emit(s, 0);
            break;
        }
        case SymNamespace:
            // The types of its members are queued with the table's own, also when only
            // types are asked for.
            if ((flags & DefExtern) && s->IsPrivate()) break;
            s->EmitCDefinition(depth, gen, &sections[3], flags);
            break;
        default:
            if ((flags & DefExtern) && s->IsPrivate()) break;
            emit(s, 3);
            break;
        }
    }
    bool written = false;
    for (int32_t i = 0; i < 4; i++) {
        if (sections[i].Size() == 0) continue;
        out->AppendCode(&sections[i], 0);
        written = true;
    }
    if (sections[4].Size() != 0) {
        out->Append("\n");
        out->AppendCode(&sections[4], 0);
        written = true;
    }
    if (written) out->Append("\n");
}

void SymTab::EmitUndefs(CodeGen* gen, Code* out, Module* filter) {
    if (!WritesC(gen) || !out) return;
    for (Symbol* s = head; s; s = s->NextInTable()) {
        if (s->Kind() != SymConstant || s->IsSystemDefined()) continue;
        if (filter && s->GetModule() != filter) continue;
        unsigned char c = static_cast<unsigned char>(s->Name()[0]);
        if (!((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) continue;
        out->Append("#undef ");
        s->EmitCName(gen, out, 0);
        out->Append("\n");
    }
}

// ---- AltSymTab ----

AltSymTab::~AltSymTab() {
    entries.clear();
    runHeads.clear();
    if (overloads) overloads->Clear();
}

SymTab* AltSymTab::NewChained() const { return new AltSymTab(ownerBlock, type); }

bool AltSymTab::Insert(Symbol* symbol) { return InsertAt(symbol, false); }

Symbol* AltSymTab::First(bool fromChain) { return fromChain ? nullptr : SymTab::First(false); }

void AltSymTab::AddOverloadEntry(Symbol* symbol) { AddOverload(symbol, false); }

// ---- Auxiliary symbols ----

RefSym::RefSym(Symbol* target) : Symbol(target ? target->Name() : "", true), target(target) {}

void RefSym::MarkUnused() {
    Symbol::MarkUnused();
    if (target) target->MarkUnused();
}

AltKeySym::AltKeySym(const char* name, bool copy, void* object)
    : Symbol(name, copy), object(object) {}

ExactMatch::ExactMatch(Symbol* symbol, int32_t dataType)
    : Symbol(symbol ? symbol->Name() : "", true), match(symbol) {
    SetDataType(dataType);
}

AmbiguousRef::AmbiguousRef(const char* name, int32_t dataType, SymList* matching,
                           SymList* nonMatching)
    : Symbol(name, dataType, 0), matching(matching), nonMatching(nonMatching) {}

AmbiguousRef::~AmbiguousRef() {
    delete matching;
    delete nonMatching;
}
