// Symbol tables: names kept in order and searched (folded to upper case unless a name is
// case-sensitive), an insertion-order chain that drives every pass, overload ordinals
// and a chained table for case-sensitive names. Also the qualified-name splitter, the
// symbol list and the auxiliary symbols that lookups create.
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "common/util/ondemand.h"
#include "compiler/core/containers.h"
#include "compiler/core/scopename.h"
#include "compiler/core/symbol.h"

class Block;
class Code;
class CodeGen;
class Module;

// Table types; they decide the visibility of the symbols entered.
enum SymTabType : int32_t {
    SymTabNamespace = 2,
    SymTabClass = 3,
    SymTabGlobal = 4,
    SymTabModule = 5,
    SymTabLocal = 6,
};

// Thrown by the tables and the declaration factories; the value is the category code
// of the symbol already declared (6 for a plain duplicate name).
enum SymException : int32_t { SymExceptionDuplicate = 6 };

// Flags of Block::LookupInScope and SymTab::LookupQualified.
enum SymLookupFlag : uint32_t {
    LookupDotted = 0x1,       // a dotted name is split at its dots
    LookupEnumMembers = 0x2,  // enumeration members are found by their own names first
};

// Compares two names; folded compares map a-z to A-Z. A negative length means no limit.
int SymCompare(const char* a, const char* b, bool fold, int32_t length = -1);

// A list of symbols, sorted by name without regard to case; owning when asked.
class SymList : public ObjPtrList {
public:
    explicit SymList(bool owning = false, int32_t capacity = 0, int32_t increment = 20);
    ~SymList() override;
    Symbol* At(int32_t i) const { return static_cast<Symbol*>(GetAt(i)); }
    // By name, without regard to case.
    void Sort() override;
    bool IsOwning() const { return owning; }
    void Merge(const SymList* other, bool skipPresent);
    bool ContainsName(const char* name, bool fold) const;
    static int CompareNames(const void* a, const void* b);

private:
    bool owning;
};

// Splits "prefix::a.b.c" into its prefix and dotted components.
class QualName {
public:
    explicit QualName(const char* text);
    ~QualName();
    QualName(const QualName&) = delete;
    QualName& operator=(const QualName&) = delete;

    const char* Prefix() const { return prefix; }
    const char* Part(int32_t i) const;
    const char* First() const { return Part(0); }
    const char* Last() const { return Part(Count() - 1); }
    int32_t Count() const { return count; }
    void DropLast(int32_t n);

private:
    char* copy;
    const char* prefix = nullptr;
    ValList offsets;
    int32_t count = 0;
};

class SymTab : public PooledNode {
public:
    SymTab(Block* ownerBlock, int32_t type);
    virtual ~SymTab();
    SymTab(const SymTab&) = delete;
    SymTab& operator=(const SymTab&) = delete;

    virtual void EmitCDefinitions(CodeGen* gen, Code* out, Module* filter, uint32_t flags,
                                  int32_t level);
    virtual void EmitUndefs(CodeGen* gen, Code* out, Module* filter);
    virtual int32_t CheckSymbols();
    virtual int32_t ResolveProcedures();
    virtual int32_t CheckProcedures();
    virtual int32_t CheckSpecials();
    virtual int32_t CheckConstructions();
    virtual void PropagateLevels(int16_t level);
    virtual void WarnUnused();
    virtual int32_t CheckAfterParse();
    virtual void FinishAll();
    virtual bool RaiseLevel(int16_t level);
    virtual Symbol* Head() const;
    virtual Symbol* First(bool fromChain);
    virtual void AddOverloadEntry(Symbol* symbol);
    virtual void ListKind(FILE* file, int32_t kind, int32_t indent);
    virtual void ListVariables(FILE* file, int32_t indent);
    virtual void Clear();
    virtual void DeleteEntry(Symbol* symbol);
    virtual bool Insert(Symbol* symbol);

    Symbol* Lookup(const ScopeName& name, int32_t ordinal = 0) const;
    Symbol* LookupSymbol(const Symbol* procedure, int32_t ordinal) const;
    Symbol* LookupNth(const char* name, int32_t n) const;
    Symbol* LookupQualified(const ScopeName& name, uint32_t flags) const;
    Symbol* FindPrefix(const char* text, int32_t* index) const;
    bool Add(Symbol* symbol);
    bool AddOrThrow(Symbol* symbol);
    bool AddAtListPosition(Symbol* symbol, int32_t n);
    bool InsertAt(Symbol* symbol, bool chain);
    void AddOverload(Symbol* symbol, bool numbering);
    bool Remove(const char* name);
    Symbol* Get(int32_t index) const;
    Symbol* Next();
    void SetCaseSensitive(bool flag);
    bool IsCaseSensitive() const { return !caseInsensitive; }
    void SetName(const char* text);
    const char* Name() const { return extras.Read().name; }
    bool IsScopeTable() const { return type >= SymTabClass && type <= SymTabLocal; }
    int32_t CountEnumMatches(const char* name, SymList* list) const;
    void SortByValue();
    Symbol* FindByValue(uint32_t value);
    int Compare(const char* name, const Symbol* symbol, int32_t length = -1) const;

    int32_t Count() const { return static_cast<int32_t>(entries.size()); }
    int32_t Type() const { return type; }
    Block* OwnerBlock() const { return ownerBlock; }
    Symbol* OwnerSymbol() const { return ownerSymbol; }
    void SetOwnerSymbol(Symbol* symbol) { ownerSymbol = symbol; }
    SymTab* Chained() const { return next; }
    SymList* Overloads() const { return overloads; }
    int16_t Level() const { return level; }

protected:
    // The order of a table's names: folded in a case-insensitive table, where the exact
    // bytes only decide between names that differ in case alone; exact in a case-sensitive
    // one. A bare name is compared the same way, so all entries it may equal lie together.
    class NameOrder {
    public:
        using is_transparent = void;
        explicit NameOrder(bool fold) : fold(fold) {}
        bool operator()(const Symbol* a, const Symbol* b) const;
        bool operator()(const char* text, const Symbol* s) const;
        bool operator()(const Symbol* s, const char* text) const;

    private:
        bool fold;
    };
    using NameSet = std::multiset<Symbol*, NameOrder>;

    // The table that takes the case-sensitive names of a case-insensitive one.
    virtual SymTab* NewChained() const;

    Symbol* Find(const char* name) const;
    Symbol* Find(const char* name, uint32_t key) const;
    [[gnu::noinline]] Symbol* FindInRun(const char* name) const;
    Symbol* LookupKeyed(const char* name, uint32_t key, int32_t ordinal) const;
    // The symbol's index in name order; the count when it is not entered.
    size_t Position(const Symbol* symbol) const;
    // Whether two names compare equal by the table's rule (folded or exact).
    bool SameRun(const char* a, const char* b) const;
    Symbol* RunHead(const char* name, uint32_t key) const;
    // The run head found by a walk over the entries: a small table keeps no index.
    Symbol* ScanRunHead(const char* name, uint32_t key) const;
    // A new entry joins the index, or the index is made once the table outgrows a walk.
    void IndexEntry(Symbol* symbol);
    void IndexRunHead(Symbol* symbol);
    void ForgetRunHead(size_t at);
    void RebuildRunHeads();
    const std::vector<Symbol*>& InNameOrder() const;
    Symbol* FindOverload(const char* name, int32_t ordinal) const;
    Symbol* LookupBare(const ScopeName& name, uint32_t flags) const;
    Symbol* FindQualified(const QualName& q, int32_t qualifiers) const;
    // A path of a scope, a symbol and its members ("m.s.a.b").
    Symbol* FindByPath(const QualName& q) const;
    bool NamesPathScope(const Symbol* symbol, const QualName& q, int32_t qualifiers) const;
    Symbol* FindEnumMember(const ScopeName& member, const QualName& q, int32_t qualifiers) const;
    bool NamesScope(const Symbol* symbol, const QualName& q, int32_t qualifiers) const;
    bool ScopeNameEquals(const char* a, const char* b, const Symbol* symbol) const;
    void LinkBefore(Symbol* symbol, Symbol* after);
    void Unlink(Symbol* symbol);
    int32_t SumOverProcedures(int32_t (Symbol::*procPass)(), int32_t (Symbol::*classPass)(),
                              int32_t (SymTab::*tablePass)());

    // What few tables hold: the enumerations (most tables, every procedure's, have none),
    // the order by value (the tables of image symbols) and a name (external tables).
    struct Extras {
        // The entries that are enumerations, in name order by the table's rule: the lookup
        // of an enumeration member walks these, not the whole table.
        NameSet enumerations{NameOrder(true)};
        // The entries by value, made when first asked for.
        std::vector<Symbol*> byValue;
        char* name = nullptr;
    };
    // The record to fill, made with the table's order of names.
    Extras& OwnExtras();

    // The entries: the first `sortedCount` in name order, those after them in the order
    // they came. Adding a name appends it; a reader that needs the order sorts the newcomers
    // and merges them in, so a table that is only filled and searched never sorts.
    mutable std::vector<Symbol*> entries;
    // A run head with the folded key of its name beside it: a probe passes other names
    // without loading their symbols.
    struct RunSlot {
        Symbol* symbol;
        uint32_t key;
    };
    // The first entry of each run of equal names in name order, by the folded key of its
    // name: open addressing with linear probing, at most three quarters full. Every lookup
    // probes here once the table holds more entries than a walk would pass cheaply.
    std::vector<RunSlot> runHeads;
    mutable size_t sortedCount = 0;
    // Where the walk in name order stands; null before the first entry and after the last.
    Symbol* cursor = nullptr;
    Symbol* head = nullptr;
    Symbol* tail = nullptr;
    SymList* overloads = nullptr;
    Block* ownerBlock;
    Symbol* ownerSymbol = nullptr;
    SymList* caseSensitiveList = nullptr;
    SymTab* next = nullptr;
    OnDemand<Extras> extras;
    int32_t runCount = 0;
    int32_t type;
    int16_t level = -1;
    bool caseInsensitive = true;
    bool sortedByValue = false;
    // Set by a level walk that found only entries whose level nothing reads (variables,
    // parameters, constants): the later walks have nothing to do until an entry joins.
    bool onlyPlainLevels = false;
};

// A secondary index over symbols owned elsewhere.
class AltSymTab : public SymTab {
public:
    AltSymTab(Block* ownerBlock, int32_t type) : SymTab(ownerBlock, type) {}
    ~AltSymTab() override;
    Symbol* Head() const override { return nullptr; }
    Symbol* First(bool fromChain) override;
    void AddOverloadEntry(Symbol* symbol) override;
    bool Insert(Symbol* symbol) override;

protected:
    SymTab* NewChained() const override;
};

// A reference to a symbol, entered under the symbol's name.
class RefSym : public Symbol {
public:
    explicit RefSym(Symbol* target);
    void MarkUnused() override;
    Symbol* Target() const { return target; }

private:
    Symbol* target;
};

// An object entered under an alternative key.
class AltKeySym : public Symbol {
public:
    AltKeySym(const char* name, bool copy, void* object);
    void* Object() const { return object; }

private:
    void* object;
};

// The single candidate a scope lookup settled on; the flag tells whether it matched.
class ExactMatch : public Symbol {
public:
    ExactMatch(Symbol* symbol, int32_t dataType);
    int32_t Kind() const override { return SymExactMatch; }
    Symbol* Match() const { return match; }
    bool Matched() const { return matched; }
    void SetMatched(bool flag) { matched = flag; }

private:
    Symbol* match;
    bool matched = true;
};

// Several candidates for one name: those that match the arguments and those that don't.
class AmbiguousRef : public Symbol {
public:
    AmbiguousRef(const char* name, int32_t dataType, SymList* matching, SymList* nonMatching);
    ~AmbiguousRef() override;
    int32_t Kind() const override { return SymAmbiguousRef; }
    SymList* Matching() const { return matching; }
    SymList* NonMatching() const { return nonMatching; }

private:
    SymList* matching;
    SymList* nonMatching;
};
