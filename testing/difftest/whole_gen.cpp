// The generator of whole programs. It draws a program from a seed, statement by statement,
// with the forms of the groups that are on, and keeps it valid by construction where it
// can: every loop is bounded (a For by its bounds, the others by a counter that only the
// loop changes), a procedure calls only those before it (and a recursive one itself with
// a smaller depth), every local is written before it is read, and a call that changes
// what others read stands alone in its statement, so that the order in which a back end
// evaluates the parts of one statement never shows. What it cannot know before the program
// runs (an overflow, an index outside its array, a loop whose bounds come from variables
// running too long), the reference interpreter finds; the generator mends the node at
// fault and asks again.
#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "testing/difftest/groups.h"
#include "testing/difftest/whole.h"

namespace difftest::whole {

namespace {

constexpr const char* GroupNames[] = {"for",     "do",      "exit",   "goto",   "select", "calls",  "byref",
                                 "recursion", "static", "effects", "arrays", "strings", "structs", "objects",
                                 "copies", "subbyte", "single",  "long",   "data"};
static_assert(sizeof(GroupNames) / sizeof(GroupNames[0]) == static_cast<int>(Group::Count));

std::unique_ptr<Ex> NewEx(Ex::Kind kind, Type type) {
    auto e = std::make_unique<Ex>();
    e->kind = kind;
    e->type = type;
    return e;
}

// The statement's loop context: the kinds of the enclosing loops, innermost last ('F' For,
// 'D' Do, 'W' While), and the labels after enclosing loops that a GoTo may take.
struct Ctx {
    int proc = 0;
    int depth = 0;
    std::string loops;
    std::vector<int> exits;
    bool inFunction = false;
};

class Generator {
public:
    Generator(uint64_t seed, const Groups& groups, Dialect dialect) : rng_(seed), groups_(groups) {
        p_.seed = seed;
        p_.dialect = dialect;
    }

    // Builds the program and mends it until the interpreter finds it valid; false when
    // it cannot be mended.
    bool Make();
    Program Take() { return std::move(p_); }

private:
    // --- dice ---
    uint64_t Pick(uint64_t n) { return n ? rng_() % n : 0; }
    int Range(int low, int high) { return low + static_cast<int>(Pick(static_cast<uint64_t>(high - low + 1))); }
    bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }
    template <typename T>
    const T& OneOf(const std::vector<T>& list) { return list[Pick(list.size())]; }
    bool On(Group g) const { return groups_.Has(g) && use_.count(g); }
    bool PBasic() const { return p_.dialect == Dialect::PBasic; }

    // --- declarations ---
    int AddVar(Var v);
    std::string Fresh(const std::string& prefix) { return prefix + std::to_string(++names_); }
    std::vector<Type> ScalarTypes() const;
    void ModuleVariables();
    void SubByteVariables();
    void Records();
    int MakeRecord(bool isClass);
    void Methods(int record);
    void Procedures();
    void MakeProc(bool function, bool recursive);
    void Prologue(int proc, Block& body);
    void LocalAggregates(int proc);
    void Fill(const Ctx& c, std::unique_ptr<Ex> place, int record, Block& body);
    void FinalPrints(int proc, Block& body);
    void FillData();

    // --- what a context sees ---
    bool Visible(const Ctx& c, int var) const;
    bool Writable(const Ctx& c, int var) const;
    std::vector<int> Scalars(const Ctx& c, Type t, bool write) const;
    std::vector<int> Arrays(const Ctx& c, Type t, bool write) const;
    std::vector<int> RecordVars(const Ctx& c, bool write) const;

    // --- expressions ---
    Value Literal(Type t);
    std::unique_ptr<Ex> Lit(const Value& v);
    std::unique_ptr<Ex> Divisor(Type t);
    std::unique_ptr<Ex> VarEx(int var);
    std::unique_ptr<Ex> Index(const Ctx& c, int lower, int count);
    std::unique_ptr<Ex> PlaceOf(const Ctx& c, Type t, bool write);
    std::unique_ptr<Ex> Leaf(const Ctx& c, Type t);
    std::unique_ptr<Ex> Expr(const Ctx& c, Type t, int depth);
    std::unique_ptr<Ex> Bin(const std::string& op, Type t, std::unique_ptr<Ex> a, std::unique_ptr<Ex> b);
    std::unique_ptr<Ex> Condition(const Ctx& c, int depth);
    std::unique_ptr<Ex> PureCall(const Ctx& c, Type t, int depth);
    std::unique_ptr<Ex> Read(const Ctx& c, Type target);
    std::unique_ptr<Ex> CallEx(const Ctx& c, int proc, int depth);
    Type IndexType() { return PBasic() ? Type::UInteger : Chance(50) ? Type::Integer : Type::Byte; }

    // --- statements ---
    void Stmts(Ctx& c, Block& out, int count);
    void OneStmt(Ctx& c, Block& out);
    std::unique_ptr<St> NewSt(St::Kind kind);
    std::unique_ptr<Ex> Node(Ex::Kind kind, Type type) {
        auto e = NewEx(kind, type);
        e->id = ++ids_;
        return e;
    }
    std::unique_ptr<Ex> Printable(std::unique_ptr<Ex> value);
    bool Impure(const Block& block, int proc) const;
    void Assign(Ctx& c, Block& out);
    void Accumulate(Ctx& c, Block& out);
    void Copy(Ctx& c, Block& out);
    std::unique_ptr<Ex> RecordPlace(const Ctx& c, int var);
    void Print(Ctx& c, Block& out, int items);
    void Arm(Ctx& c, St& s);
    void If(Ctx& c, Block& out);
    void Select(Ctx& c, Block& out);
    void For(Ctx& c, Block& out);
    void Do(Ctx& c, Block& out);
    void WithExitLabel(Ctx& c, Block& out, const std::function<void()>& loop);
    void Jump(Ctx& c, Block& out);
    void CallSub(Ctx& c, Block& out);
    void EffectCall(Ctx& c, Block& out);
    void CallOf(Ctx& c, int proc, Block& out);
    void CallUnreached(Ctx& c, Block& body);
    void TextStep(Ctx& c, Block& out);
    void Shape(Ctx& c, Block& out);
    int LoopVar(Ctx& c, Type t);
    Block Body(Ctx& c, char loop, int count);

    // --- mending ---
    bool Mend(const Outcome& o);
    void DropUnusedLabels();
    void Features();

    std::mt19937_64 rng_;
    const Groups& groups_;
    std::set<Group> use_;  // the groups this program draws from
    Program p_;
    int names_ = 0, ids_ = 0;
    std::set<int> loopVars_;     // For controls and Do counters: only their loop writes them
    std::vector<bool> impure_;   // per procedure: changes what others read, or prints
    std::vector<int> callable_;  // procedures a statement may call
    std::set<int> recursive_;    // procedures whose first parameter is their depth
    std::set<int> indexParams_;  // method parameters that index the class's array member
};

int Generator::AddVar(Var v) {
    if (v.kind == Var::Module) v.isPublic = v.isPublic || v.host >= 0 || Chance(40);
    p_.vars.push_back(std::move(v));
    return static_cast<int>(p_.vars.size() - 1);
}

std::vector<Type> Generator::ScalarTypes() const {
    if (PBasic()) return {Type::UInteger, Type::UInteger, Type::Byte, Type::Byte};
    std::vector<Type> t = {Type::Integer, Type::Integer, Type::Integer, Type::Byte, Type::Byte, Type::UInteger, Type::Boolean};
    if (On(Group::Long)) t.insert(t.end(), {Type::Long, Type::Long, Type::ULong});
    if (On(Group::Strings)) t.insert(t.end(), {Type::String, Type::String});
    if (On(Group::Single)) t.insert(t.end(), {Type::Single, Type::Single});
    if (On(Group::SubByte)) t.insert(t.end(), {Type::Bit, Type::Nibble});
    return t;
}

// --- declarations ---------------------------------------------------------------------

void Generator::ModuleVariables() {
    const std::vector<Type> types = ScalarTypes();
    for (int n = Range(3, 6); n > 0; n--) {
        Var v;
        v.name = Fresh("g");
        v.type = OneOf(types);
        AddVar(v);
    }
    if (On(Group::Arrays))
        for (int n = Range(1, 3); n > 0; n--) {
            Var v;
            v.name = Fresh("ga");
            v.type = PBasic() ? OneOf(std::vector<Type>{Type::Byte, Type::UInteger, Type::Nibble}) : OneOf(types);
            if (v.type == Type::String || v.type == Type::Boolean) v.type = Type::Integer;  // no String arrays
            v.lower = PBasic() ? 0 : Range(0, 2);
            v.count = Range(3, 6);
            AddVar(v);
        }
    if (On(Group::SubByte)) SubByteVariables();
}

// Bit and Nibble arrays with wider variables and narrower ones laid over them. PBasic lays
// aliases over a Word with modifiers.
void Generator::SubByteVariables() {
    Var root;
    root.name = Fresh("sb");
    root.type = PBasic() ? Type::UInteger : Chance(50) ? Type::Bit : Type::Nibble;
    root.lower = PBasic() ? 0 : Range(0, 1);
    root.count = PBasic() ? 0 : root.type == Type::Bit ? 16 : 4;
    root.isPublic = true;  // a Private one fails natively: see open/private_alias_host.bas
    const int rootId = AddVar(root);
    const int bits = 16;
    // a wider view over the whole, and narrow views over parts of it
    if (!PBasic()) {
        Var wide;
        wide.name = Fresh("sw");
        wide.type = Chance(50) ? Type::UInteger : Type::Byte;
        wide.host = rootId;
        wide.hostBit = wide.type == Type::Byte && Chance(50) ? 8 : 0;
        AddVar(wide);
    }
    for (int n = Range(1, 3); n > 0; n--) {
        Var view;
        view.name = Fresh("sv");
        view.host = rootId;
        view.type = PBasic() ? OneOf(std::vector<Type>{Type::Bit, Type::Nibble, Type::Byte}) : Chance(50) ? Type::Bit : Type::Nibble;
        const int width = Width(view.type);
        if (!PBasic() && Chance(40)) {
            view.count = Range(2, 4);
            view.lower = 0;
        }
        // a Vandrel alias starts at an element of its host
        const int span = width * std::max(1, view.count);
        const int align = PBasic() ? width : std::max(width, Width(root.type));
        view.hostBit = align * Range(0, (bits - span) / align);
        AddVar(view);
    }
}

void Generator::Records() {
    if (On(Group::Structs))
        for (int n = Range(1, 2); n > 0; n--) MakeRecord(false);
    if (On(Group::Objects)) MakeRecord(true);
}

// A structure or class with a few members (a String, an array), and variables of it: a
// module variable and a module array; classes get their methods.
int Generator::MakeRecord(bool isClass) {
    Record r;
    r.name = Fresh(isClass ? "C" : "S");
    r.isClass = isClass;
    const int id = static_cast<int>(p_.records.size());
    p_.records.push_back(r);
    std::vector<Type> types = {Type::Integer, Type::Byte};
    if (On(Group::Long)) types.push_back(Type::Long);
    if (On(Group::Strings)) types.push_back(Type::String);
    for (int n = Range(2, 3); n > 0; n--) {
        Var m;
        m.name = Fresh("m");
        m.kind = Var::Member;
        m.type = OneOf(types);
        m.owner = id;
        p_.records[static_cast<size_t>(id)].members.push_back(AddVar(m));
    }
    if (isClass || Chance(40)) {
        Var m;
        m.name = Fresh("ma");
        m.kind = Var::Member;
        m.type = Chance(50) ? Type::Integer : Type::Byte;
        m.owner = id;
        m.lower = 1;
        m.count = Range(2, 4);
        p_.records[static_cast<size_t>(id)].members.push_back(AddVar(m));
    }
    Var single;
    single.name = Fresh(isClass ? "o" : "r");
    single.type = Type::Integer;
    single.record = id;
    AddVar(single);
    if (On(Group::Arrays) || isClass) {
        Var many = single;
        many.name = Fresh(isClass ? "oa" : "ra");
        many.lower = 1;
        many.count = Range(2, 3);
        AddVar(many);
    }
    if (isClass) Methods(id);
    return id;
}

// A class's methods: a Sub that stores a value into its array member, a Sub that steps a
// member, and a Function that reads (never writes: a method Function is pure).
void Generator::Methods(int record) {
    Record& r = p_.records[static_cast<size_t>(record)];
    int array = -1, scalar = -1;
    for (int m : r.members) {
        if (p_.vars[static_cast<size_t>(m)].IsArray()) array = m;
        else if (p_.vars[static_cast<size_t>(m)].type != Type::String && scalar < 0) scalar = m;
    }
    const Var arrayVar = p_.vars[static_cast<size_t>(array)];
    auto method = [&](bool function, const std::string& name) {
        Proc proc;
        proc.name = name;
        proc.function = function;
        proc.record = record;
        proc.ret = arrayVar.type;
        p_.procs.push_back(std::move(proc));
        const int id = static_cast<int>(p_.procs.size() - 1);
        p_.records[static_cast<size_t>(record)].methods.push_back(id);
        impure_.push_back(!function);
        return id;
    };
    auto param = [&](int proc, Type t, const std::string& name) {
        Var v;
        v.name = name;
        v.kind = Var::Param;
        v.type = t;
        v.owner = proc;
        const int id = AddVar(v);
        p_.procs[static_cast<size_t>(proc)].params.push_back(id);
        return id;
    };
    auto element = [&](int indexParam) {
        auto e = Node(Ex::Index, arrayVar.type);
        e->args.push_back(VarEx(array));
        e->args.push_back(VarEx(indexParam));
        return e;
    };
    // SetAt(k, x): v(k) = x
    {
        const int proc = method(false, "SetAt");
        const int k = param(proc, Type::Byte, "k"), x = param(proc, arrayVar.type, "x");
        indexParams_.insert(k);
        auto s = NewSt(St::Assign);
        s->ex.push_back(element(k));
        s->ex.push_back(VarEx(x));
        p_.procs[static_cast<size_t>(proc)].body.push_back(std::move(s));
    }
    // Bump(): a member changes by an expression of the members
    {
        const int proc = method(false, "Bump");
        Ctx c;
        c.proc = proc;
        Block body;
        const int m = scalar >= 0 ? scalar : array;
        auto s = NewSt(St::Assign);
        auto target = VarEx(m);
        if (p_.vars[static_cast<size_t>(m)].IsArray()) {
            auto e = Node(Ex::Index, arrayVar.type);
            e->args.push_back(std::move(target));
            e->args.push_back(Lit(Integral(Type::Integer, 1)));
            target = std::move(e);
        }
        const Type t = target->type = p_.vars[static_cast<size_t>(m)].type;
        s->ex.push_back(std::move(target));
        s->ex.push_back(Bin(Chance(50) ? "+" : "Xor", t, s->ex[0]->Clone(), Expr(c, t, 1)));
        body.push_back(std::move(s));
        p_.procs[static_cast<size_t>(proc)].body = std::move(body);
    }
    // GetAt(k): v(k) and a little more
    {
        const int proc = method(true, "GetAt");
        const int k = param(proc, Type::Byte, "k");
        indexParams_.insert(k);
        Ctx c;
        c.proc = proc;
        c.inFunction = true;
        auto s = NewSt(St::Assign);
        s->ex.push_back(Node(Ex::Var, arrayVar.type));  // the result
        s->ex.push_back(Chance(50) ? element(k) : Bin(Chance(50) ? "Or" : "Xor", arrayVar.type, element(k), Expr(c, arrayVar.type, 1)));
        p_.procs[static_cast<size_t>(proc)].body.push_back(std::move(s));
    }
}

void Generator::Procedures() {
    if (!On(Group::Calls)) return;
    for (int n = Range(1, 3); n > 0; n--) MakeProc(!PBasic() && Chance(50), false);
    if (On(Group::Recursion) && !PBasic()) MakeProc(true, true);
}

// A Sub or Function (PBasic: a GOSUB subroutine) with parameters, locals and a body that
// may call the procedures made before it.
void Generator::MakeProc(bool function, bool recursive) {
    Proc proc;
    proc.name = Fresh(PBasic() ? "Sub" : function ? "F" : "P");
    proc.function = function;
    proc.ret = function ? OneOf(std::vector<Type>{Type::Integer, Type::Integer, Type::Byte, On(Group::Long) ? Type::Long : Type::Integer}) : Type::Integer;
    p_.procs.push_back(std::move(proc));
    const int id = static_cast<int>(p_.procs.size() - 1);
    impure_.push_back(false);
    auto param = [&](Type t, bool byRef, const std::string& prefix) {
        Var v;
        v.name = Fresh(prefix);
        v.kind = Var::Param;
        v.type = t;
        v.byRef = byRef;
        v.owner = id;
        const int var = AddVar(v);
        p_.procs[static_cast<size_t>(id)].params.push_back(var);
        return var;
    };
    Ctx c;
    c.proc = id;
    c.inFunction = function;
    Block body;
    if (recursive) {
        // R(d, x): d = 0 gives an expression of x; else the call one deeper, used
        const int d = param(Type::Byte, false, "d");
        const int x = param(p_.procs[static_cast<size_t>(id)].ret, false, "x");
        const Type t = p_.procs[static_cast<size_t>(id)].ret;
        auto s = NewSt(St::If);
        s->ex.push_back(Bin("=", Type::Boolean, VarEx(d), Lit(Integral(Type::Byte, 0))));
        s->hasElse = true;
        Block base, deeper;
        auto set = NewSt(St::Assign);
        set->ex.push_back(Node(Ex::Var, t));
        set->ex.push_back(Chance(50) ? VarEx(x) : Bin("+", t, VarEx(x), Lit(Integral(t, static_cast<uint64_t>(Range(1, 9))))));
        base.push_back(std::move(set));
        auto call = Node(Ex::Call, t);
        call->proc = id;
        call->args.push_back(Bin("-", Type::Byte, VarEx(d), Lit(Integral(Type::Byte, 1))));
        call->args.push_back(Bin(OneOf(std::vector<std::string>{"+", "-", "Xor"}), t, VarEx(x), Lit(Integral(t, static_cast<uint64_t>(Range(1, 5))))));
        auto again = NewSt(St::Assign);
        again->ex.push_back(Node(Ex::Var, t));
        again->ex.push_back(Chance(50) ? std::move(call) : Bin(Chance(50) ? "+" : "Xor", t, std::move(call), VarEx(d)));
        if (again->ex[1]->kind == Ex::Binary) again->ex[1]->args[1] = Bin("And", t, Lit(Integral(t, 7)), Expr(c, t, 0));
        deeper.push_back(std::move(again));
        s->blocks.push_back(std::move(base));
        s->blocks.push_back(std::move(deeper));
        p_.procs[static_cast<size_t>(id)].body.push_back(std::move(s));
        recursive_.insert(id);
        impure_[static_cast<size_t>(id)] = Impure(p_.procs[static_cast<size_t>(id)].body, id);
        callable_.push_back(id);
        return;
    }
    if (!PBasic()) {
        const std::vector<Type> types = ScalarTypes();
        for (int n = Range(0, 3); n > 0; n--) {
            const bool byRef = On(Group::ByRef) && Chance(40);
            Type t = OneOf(types);
            if (byRef && (t == Type::Bit)) t = Type::Nibble;
            param(t, byRef, byRef ? "r" : "a");
        }
        for (int n = Range(0, 2); n > 0; n--) {
            Var v;
            v.name = Fresh("x");
            v.kind = Var::Local;
            v.type = OneOf(types);
            v.owner = id;
            p_.procs[static_cast<size_t>(id)].locals.push_back(AddVar(v));
        }
        LocalAggregates(id);
        if (On(Group::Static) && Chance(60)) {
            Var v;
            v.name = Fresh("st");
            v.kind = Var::Static;
            v.type = OneOf(std::vector<Type>{Type::Integer, Type::Byte, Type::Long});
            if (v.type == Type::Long && !On(Group::Long)) v.type = Type::Integer;
            v.owner = id;
            p_.procs[static_cast<size_t>(id)].locals.push_back(AddVar(v));
        }
    }
    Prologue(id, body);
    Stmts(c, body, Range(2, 4));
    if (function) {
        auto s = NewSt(St::Assign);
        s->ex.push_back(Node(Ex::Var, p_.procs[static_cast<size_t>(id)].ret));
        s->ex.push_back(Expr(c, p_.procs[static_cast<size_t>(id)].ret, 2));
        body.push_back(std::move(s));
    }
    p_.procs[static_cast<size_t>(id)].body = std::move(body);
    impure_[static_cast<size_t>(id)] = Impure(p_.procs[static_cast<size_t>(id)].body, id);
    callable_.push_back(id);
}

// Whether a procedure changes what its callers see: a store outside its frame, a print,
// or a call of such a procedure.
bool Generator::Impure(const Block& block, int proc) const {
    auto calls = [&](const Ex& e) {
        return ExUses(e, [&](const Ex& x) { return x.kind == Ex::Call && x.proc != proc && impure_[static_cast<size_t>(x.proc)]; });
    };
    for (const auto& s : block) {
        if (s->kind == St::Print) return true;
        if (s->kind == St::Assign) {
            const Ex* place = s->ex[0].get();
            while (place->kind != Ex::Var) place = place->args[0].get();
            if (place->var >= 0) {
                const Var& v = p_.vars[static_cast<size_t>(place->var)];
                if (v.kind == Var::Module || v.kind == Var::Static || v.byRef || v.kind == Var::Member) return true;
            }
        }
        for (const auto& e : s->ex)
            if (calls(*e)) return true;
        for (const Block& inner : s->blocks)
            if (Impure(inner, proc)) return true;
    }
    return false;
}

// A local array and a local structure or object, at times: frame storage of its own.
void Generator::LocalAggregates(int proc) {
    auto local = [&](Var v) {
        v.kind = Var::Local;
        v.owner = proc;
        p_.procs[static_cast<size_t>(proc)].locals.push_back(AddVar(v));
    };
    if (On(Group::Arrays) && Chance(50)) {
        Var v;
        v.name = Fresh("la");
        v.type = Chance(50) ? Type::Integer : Type::Byte;
        v.lower = Range(0, 1);
        v.count = Range(2, 4);
        local(v);
    }
    if (!p_.records.empty() && Chance(50)) {
        Var v;
        v.name = Fresh("lr");
        v.record = static_cast<int>(Pick(p_.records.size()));
        local(v);
    }
}

// Every scalar of a place (an element of an array, a member of a record) gets a value.
void Generator::Fill(const Ctx& c, std::unique_ptr<Ex> place, int record, Block& body) {
    for (int m : p_.records[static_cast<size_t>(record)].members) {
        const Var& mv = p_.vars[static_cast<size_t>(m)];
        auto member = Node(Ex::Member, mv.type);
        member->var = m;
        member->args.push_back(place->Clone());
        for (int k = 0; k < std::max(1, mv.count); k++) {
            auto s = NewSt(St::Assign);
            if (mv.IsArray()) {
                auto e = Node(Ex::Index, mv.type);
                e->args.push_back(member->Clone());
                e->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(mv.lower + k))));
                s->ex.push_back(std::move(e));
            } else {
                s->ex.push_back(member->Clone());
            }
            s->ex.push_back(Chance(50) ? Lit(Literal(mv.type)) : Expr(c, mv.type, 1));
            body.push_back(std::move(s));
        }
    }
}

// Every local scalar gets a value first, and a Function its result; a Static local is
// stepped, so that it counts the calls.
void Generator::Prologue(int proc, Block& body) {
    Ctx c;
    c.proc = proc;
    const Proc& pr = p_.procs[static_cast<size_t>(proc)];
    if (pr.function) {
        auto s = NewSt(St::Assign);
        s->ex.push_back(Node(Ex::Var, pr.ret));
        s->ex.push_back(Lit(Literal(pr.ret)));
        body.push_back(std::move(s));
    }
    for (int id : std::vector<int>(pr.locals)) {
        const Var& v = p_.vars[static_cast<size_t>(id)];
        if (loopVars_.count(id)) continue;
        auto s = NewSt(St::Assign);
        if (v.kind == Var::Static) {
            if (v.type == Type::String) continue;
            s->ex.push_back(VarEx(id));
            s->ex.push_back(Bin("+", v.type, VarEx(id), Lit(Integral(v.type, 1))));
            body.push_back(std::move(s));
            continue;
        }
        if (v.record >= 0) {
            Fill(c, VarEx(id), v.record, body);
            continue;
        }
        if (v.IsArray()) {
            for (int k = 0; k < v.count; k++) {
                auto e = Node(Ex::Index, v.type);
                e->args.push_back(VarEx(id));
                e->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(v.lower + k))));
                auto set = NewSt(St::Assign);
                set->ex.push_back(std::move(e));
                set->ex.push_back(Lit(Literal(v.type)));
                body.push_back(std::move(set));
            }
            continue;
        }
        s->ex.push_back(VarEx(id));
        s->ex.push_back(Chance(50) ? Lit(Literal(v.type)) : Expr(c, v.type, 1));
        body.push_back(std::move(s));
    }
}

// Main ends by printing what it can see, so that every value the program left behind shows.
void Generator::FinalPrints(int proc, Block& body) {
    Ctx c;
    c.proc = proc;
    std::vector<std::unique_ptr<Ex>> items;
    auto flush = [&] {
        if (items.empty()) return;
        auto s = NewSt(St::Print);
        s->ex = std::move(items);
        items.clear();
        body.push_back(std::move(s));
    };
    auto show = [&](std::unique_ptr<Ex> place) {
        if (!items.empty()) items.push_back(Lit(Text(" ")));
        items.push_back(Printable(std::move(place)));
        if (items.size() >= 11) flush();
    };
    for (size_t id = 0; id < p_.vars.size(); id++) {
        const Var& v = p_.vars[id];
        if (!Visible(c, static_cast<int>(id)) || v.kind == Var::Member) continue;
        if (v.record >= 0) {
            const Record& r = p_.records[static_cast<size_t>(v.record)];
            for (int k = 0; k < std::max(1, v.count); k++)
                for (int m : r.members) {
                    const Var& mv = p_.vars[static_cast<size_t>(m)];
                    auto base = VarEx(static_cast<int>(id));
                    if (v.IsArray()) {
                        auto e = Node(Ex::Index, Type::Integer);
                        e->record = v.record;
                        e->args.push_back(std::move(base));
                        e->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(v.lower + k))));
                        base = std::move(e);
                    }
                    auto member = Node(Ex::Member, mv.type);
                    member->var = m;
                    member->args.push_back(std::move(base));
                    if (mv.IsArray()) {
                        for (int j = 0; j < mv.count; j++) {
                            auto e = Node(Ex::Index, mv.type);
                            e->args.push_back(member->Clone());
                            e->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(mv.lower + j))));
                            show(std::move(e));
                        }
                    } else {
                        show(std::move(member));
                    }
                }
            continue;
        }
        if (v.IsArray()) {
            for (int k = 0; k < v.count; k++) {
                auto e = Node(Ex::Index, v.type);
                e->args.push_back(VarEx(static_cast<int>(id)));
                e->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(v.lower + k))));
                show(std::move(e));
            }
            continue;
        }
        // a For control holds what its loop left; PBasic does not say what that is
        if (PBasic() && loopVars_.count(static_cast<int>(id))) continue;
        show(VarEx(static_cast<int>(id)));
    }
    flush();
}

// DATA blocks of a PBasic program, one after the other, some of words.
void Generator::FillData() {
    int address = 0;
    for (int n = Range(1, 2); n > 0; n--) {
        DataBlock d;
        d.label = Fresh("Tbl");
        d.address = address;
        d.words = Chance(30);
        for (int k = Range(3, 6); k > 0; k--) {
            const int value = d.words ? Range(0, 4000) : Range(0, 255);
            d.bytes.push_back(value & 0xFF);
            if (d.words) d.bytes.push_back(value >> 8);
        }
        address += static_cast<int>(d.bytes.size());
        p_.data.push_back(std::move(d));
    }
}

// --- what a context sees ----------------------------------------------------------------

bool Generator::Visible(const Ctx& c, int id) const {
    const Var& v = p_.vars[static_cast<size_t>(id)];
    const bool method = p_.procs[static_cast<size_t>(c.proc)].record >= 0;
    switch (v.kind) {
    case Var::Module: return !method;  // a class comes before the module's variables
    case Var::Member: return p_.procs[static_cast<size_t>(c.proc)].record == v.owner;
    default: return v.owner == c.proc;
    }
}

bool Generator::Writable(const Ctx& c, int id) const {
    const Var& v = p_.vars[static_cast<size_t>(id)];
    // a String passed by value cannot be assigned
    if (v.kind == Var::Param && !v.byRef && v.type == Type::String) return false;
    return Visible(c, id) && !loopVars_.count(id);
}

std::vector<int> Generator::Scalars(const Ctx& c, Type t, bool write) const {
    std::vector<int> list;
    for (size_t id = 0; id < p_.vars.size(); id++) {
        const Var& v = p_.vars[id];
        if (v.type != t || v.IsArray() || v.record >= 0) continue;
        if (write ? Writable(c, static_cast<int>(id)) : Visible(c, static_cast<int>(id))) list.push_back(static_cast<int>(id));
    }
    return list;
}

std::vector<int> Generator::Arrays(const Ctx& c, Type t, bool write) const {
    std::vector<int> list;
    for (size_t id = 0; id < p_.vars.size(); id++) {
        const Var& v = p_.vars[id];
        if (v.type == t && v.IsArray() && v.record < 0 && (write ? Writable(c, static_cast<int>(id)) : Visible(c, static_cast<int>(id))))
            list.push_back(static_cast<int>(id));
    }
    return list;
}

std::vector<int> Generator::RecordVars(const Ctx& c, bool write) const {
    std::vector<int> list;
    for (size_t id = 0; id < p_.vars.size(); id++) {
        const Var& v = p_.vars[id];
        if (v.record >= 0 && v.kind != Var::Member && (write ? Writable(c, static_cast<int>(id)) : Visible(c, static_cast<int>(id))))
            list.push_back(static_cast<int>(id));
    }
    return list;
}

// --- expressions ------------------------------------------------------------------------

Value Generator::Literal(Type t) {
    switch (t) {
    case Type::Boolean: return Integral(t, Pick(2));
    case Type::String: {
        static const char letters[] = "abcxyzABQ 09";
        std::string s;
        for (int n = Range(0, 3); n > 0; n--) s += letters[Pick(sizeof letters - 1)];
        return Text(s);
    }
    case Type::Single: return Real(static_cast<float>(Range(-40, 40)) / 4.0f);
    case Type::Bit: return Integral(t, Pick(2));
    case Type::Nibble: return Integral(t, Pick(16));
    default: break;
    }
    if (Chance(10)) {
        static const std::map<Type, std::vector<int64_t>> wide = {
            {Type::Byte, {100, 200, 255}},
            {Type::Integer, {1000, -1000, 30000, -32768, 32767}},
            {Type::UInteger, {1000, 40000, 65535}},
            {Type::Long, {100000, -70000, 2000000000, INT32_MIN}},
            {Type::ULong, {70000, 3000000000ll, 4294967295ll}}};
        return Integral(t, static_cast<uint64_t>(OneOf(wide.at(t))));
    }
    const int64_t low = std::max<int64_t>(MinOf(t), -9), high = std::min<int64_t>(MaxOf(t), 20);
    return Integral(t, static_cast<uint64_t>(low + static_cast<int64_t>(Pick(static_cast<uint64_t>(high - low + 1)))));
}

std::unique_ptr<Ex> Generator::Lit(const Value& v) {
    auto e = Node(Ex::Lit, v.type);
    e->lit = v;
    return e;
}

// A constant divisor: never 0, which the compiler may refuse even where it never runs.
std::unique_ptr<Ex> Generator::Divisor(Type t) {
    Value v = Literal(t);
    if (v.i == 0) v = Integral(t, static_cast<uint64_t>(Range(1, 9)));
    return Lit(v);
}

std::unique_ptr<Ex> Generator::VarEx(int var) {
    const Var& v = p_.vars[static_cast<size_t>(var)];
    auto e = Node(Ex::Var, v.type);
    e->var = var;
    e->record = v.record;
    return e;
}

// An index into lower .. lower + count - 1: a constant, a loop's control or an expression
// of the values at hand (which the interpreter may find outside, and then mends).
std::unique_ptr<Ex> Generator::Index(const Ctx& c, int lower, int count) {
    if (Chance(35)) return Lit(Integral(Type::Integer, static_cast<uint64_t>(Range(lower, lower + count - 1))));
    const Type t = IndexType();
    std::vector<int> candidates = Scalars(c, t, false);
    std::vector<int> loops;
    for (int v : candidates)
        if (loopVars_.count(v)) loops.push_back(v);
    std::unique_ptr<Ex> e;
    if (!loops.empty() && Chance(60)) e = VarEx(OneOf(loops));
    else e = Expr(c, t, 1);
    if (e->kind == Ex::Lit) return Lit(Integral(Type::Integer, static_cast<uint64_t>(Range(lower, lower + count - 1))));
    if (Chance(50) && e->kind != Ex::Lit) {
        // (e Mod count) + lower keeps a value that is not negative in range
        e = Bin("Mod", t, std::move(e), Lit(Integral(t, static_cast<uint64_t>(count))));
        if (lower) e = Bin("+", t, std::move(e), Lit(Integral(t, static_cast<uint64_t>(lower))));
    }
    return e;
}

// A place of type t: a scalar variable, an array element, a member of a structure or an
// object, or of an element of an array of them.
std::unique_ptr<Ex> Generator::PlaceOf(const Ctx& c, Type t, bool write) {
    std::vector<std::function<std::unique_ptr<Ex>()>> choices;
    for (int v : Scalars(c, t, write)) choices.push_back([=, this] { return VarEx(v); });
    for (int a : Arrays(c, t, write))
        choices.push_back([=, this] {
            const Var& v = p_.vars[static_cast<size_t>(a)];
            auto e = Node(Ex::Index, t);
            e->args.push_back(VarEx(a));
            e->args.push_back(Index(c, v.lower, v.count));
            return e;
        });
    for (int r : RecordVars(c, write))
        for (int m : p_.records[static_cast<size_t>(p_.vars[static_cast<size_t>(r)].record)].members) {
            if (p_.vars[static_cast<size_t>(m)].type != t) continue;
            choices.push_back([=, this] {
                const Var& rv = p_.vars[static_cast<size_t>(r)];
                const Var& mv = p_.vars[static_cast<size_t>(m)];
                std::unique_ptr<Ex> base = VarEx(r);
                if (rv.IsArray()) {
                    auto e = Node(Ex::Index, Type::Integer);
                    e->record = rv.record;
                    e->args.push_back(std::move(base));
                    e->args.push_back(Index(c, rv.lower, rv.count));
                    base = std::move(e);
                }
                auto member = Node(Ex::Member, t);
                member->var = m;
                member->args.push_back(std::move(base));
                if (!mv.IsArray()) return member;
                auto e = Node(Ex::Index, t);
                e->args.push_back(std::move(member));
                e->args.push_back(Index(c, mv.lower, mv.count));
                return e;
            });
        }
    // a method's own members
    if (p_.procs[static_cast<size_t>(c.proc)].record >= 0)
        for (int m : p_.records[static_cast<size_t>(p_.procs[static_cast<size_t>(c.proc)].record)].members) {
            const Var& mv = p_.vars[static_cast<size_t>(m)];
            if (mv.type != t) continue;
            choices.push_back([=, this] {
                if (!p_.vars[static_cast<size_t>(m)].IsArray()) return VarEx(m);
                auto e = Node(Ex::Index, t);
                e->args.push_back(VarEx(m));
                e->args.push_back(Index(c, mv.lower, mv.count));
                return e;
            });
        }
    if (choices.empty()) return nullptr;
    return OneOf(choices)();
}

std::unique_ptr<Ex> Generator::Leaf(const Ctx& c, Type t) {
    if (!Chance(t == Type::Boolean ? 3 : 25))
        if (auto place = PlaceOf(c, t, false)) return place;
    if (t == Type::Boolean && (PBasic() || Chance(70))) {
        // a comparison in place of True or False, which PBasic does not have
        const Type operands = PBasic() ? Type::UInteger : Type::Integer;
        if (auto place = PlaceOf(c, operands, false))
            return Bin(OneOf(std::vector<std::string>{"<", ">", "<>"}), t, std::move(place), Lit(Literal(operands)));
        if (PBasic())
            if (auto place = PlaceOf(c, Type::Byte, false))
                return Bin(OneOf(std::vector<std::string>{"<", ">", "<>"}), t, std::move(place), Lit(Literal(Type::Byte)));
    }
    return Lit(Literal(t));
}

std::unique_ptr<Ex> Generator::Bin(const std::string& op, Type t, std::unique_ptr<Ex> a, std::unique_ptr<Ex> b) {
    auto e = Node(Ex::Binary, t);
    e->op = op;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
}

// A call of a pure Function (or method Function) that returns t.
std::unique_ptr<Ex> Generator::PureCall(const Ctx& c, Type t, int depth) {
    std::vector<int> fit;
    for (int proc : callable_)
        if (p_.procs[static_cast<size_t>(proc)].function && p_.procs[static_cast<size_t>(proc)].ret == t && !impure_[static_cast<size_t>(proc)] &&
            proc != c.proc)
            fit.push_back(proc);
    for (const Record& r : p_.records)
        for (int m : r.methods)
            if (p_.procs[static_cast<size_t>(m)].function && p_.procs[static_cast<size_t>(m)].ret == t && p_.procs[static_cast<size_t>(c.proc)].record < 0)
                fit.push_back(m);
    if (fit.empty()) return nullptr;
    return CallEx(c, OneOf(fit), depth);
}

// A call of the procedure with arguments: values by value, places by reference.
std::unique_ptr<Ex> Generator::CallEx(const Ctx& c, int proc, int depth) {
    const Proc& pr = p_.procs[static_cast<size_t>(proc)];
    auto e = Node(Ex::Call, pr.function ? pr.ret : Type::Integer);
    e->proc = proc;
    if (pr.record >= 0) {
        std::vector<int> objects;
        for (int r : RecordVars(c, false))
            if (p_.vars[static_cast<size_t>(r)].record == pr.record) objects.push_back(r);
        if (objects.empty()) return nullptr;
        const int o = OneOf(objects);
        std::unique_ptr<Ex> object = VarEx(o);
        if (p_.vars[static_cast<size_t>(o)].IsArray()) {
            auto index = Node(Ex::Index, Type::Integer);
            index->record = pr.record;
            index->args.push_back(std::move(object));
            index->args.push_back(Index(c, p_.vars[static_cast<size_t>(o)].lower, p_.vars[static_cast<size_t>(o)].count));
            object = std::move(index);
        }
        e->args.push_back(std::move(object));
    }
    for (int param : pr.params) {
        const Var& v = p_.vars[static_cast<size_t>(param)];
        if (v.byRef) {
            auto place = PlaceOf(c, v.type, true);
            if (!place) return nullptr;
            // a Bit or Nibble inside a wider variable, or an element of a Bit or Nibble
            // array (passed only from a byte boundary, at a constant index), has no
            // address of its own to pass
            if (place->kind == Ex::Var && p_.vars[static_cast<size_t>(place->var)].host >= 0) return nullptr;
            if (place->kind == Ex::Index && (place->type == Type::Bit || place->type == Type::Nibble)) return nullptr;
            e->args.push_back(std::move(place));
        } else if (indexParams_.count(param)) {
            const Var& array = p_.vars[static_cast<size_t>(p_.records[static_cast<size_t>(pr.record)].members.back())];
            auto k = Index(c, array.lower, array.count);
            if (k->type != Type::Byte) k = Lit(Integral(Type::Byte, static_cast<uint64_t>(Range(array.lower, array.lower + array.count - 1))));
            e->args.push_back(std::move(k));
        } else if (recursive_.count(proc) && param == pr.params[0]) {
            e->args.push_back(Lit(Integral(Type::Byte, static_cast<uint64_t>(Range(0, 3)))));
        } else {
            auto arg = Expr(c, v.type, depth);
            if (arg->kind == Ex::Lit && v.type == Type::Single) arg = Leaf(c, v.type);
            e->args.push_back(std::move(arg));
        }
    }
    return e;
}

std::unique_ptr<Ex> Generator::Condition(const Ctx& c, int depth) { return Expr(c, Type::Boolean, depth); }

// An expression of type t at most `depth` deep. A binary node has at least one operand
// that is not a constant, so no part of an expression is an untyped constant alone.
std::unique_ptr<Ex> Generator::Expr(const Ctx& c, Type t, int depth) {
    if (depth <= 0 || Chance(20)) return Leaf(c, t);
    std::vector<std::function<std::unique_ptr<Ex>()>> choices;
    auto binary = [&](const std::string& op, Type operands, Type result) {
        return [=, this] {
            auto a = Expr(c, operands, depth - 1);
            auto b = op == "\\" || op == "Mod" ? (Chance(60) ? Divisor(operands) : Expr(c, operands, depth - 1))
                                               : Expr(c, operands, depth - 1);
            if (a->kind == Ex::Lit && b->kind == Ex::Lit) {
                auto place = PlaceOf(c, operands, false);
                if (!place) return Leaf(c, result);
                a = std::move(place);
            }
            if (Chance(30) && op != "\\" && op != "Mod" && op != "-") std::swap(a, b);
            return Bin(op, result, std::move(a), std::move(b));
        };
    };
    auto lib = [&](const std::string& name, std::vector<Type> args, Type result) {
        return [=, this] {
            auto e = Node(Ex::Lib, result);
            e->op = name;
            for (Type a : args) {
                auto arg = Expr(c, a, depth - 1);
                if (arg->kind == Ex::Lit) {
                    auto place = PlaceOf(c, a, false);
                    if (!place) return Leaf(c, result);
                    arg = std::move(place);
                }
                e->args.push_back(std::move(arg));
            }
            return e;
        };
    };
    auto unary = [&](const std::string& op) {
        return [=, this] {
            auto e = Node(Ex::Unary, t);
            e->op = op;
            auto a = Expr(c, t, depth - 1);
            if (a->kind == Ex::Lit) return a;
            e->args.push_back(std::move(a));
            return e;
        };
    };
    if (PBasic()) {
        if (t == Type::Boolean) {
            for (const char* op : {"=", "<>", "<", ">", "<=", ">="}) choices.push_back(binary(op, Type::UInteger, t));
            choices.push_back(binary(Chance(50) ? "And" : "Or", t, t));
        } else {
            for (const char* op : {"+", "-", "*", "\\", "Mod", "And", "Or", "Xor", "+", "-"}) choices.push_back(binary(op, Type::UInteger, Type::UInteger));
            for (const char* op : {"*/", "**", "MIN", "MAX"}) choices.push_back(binary(op, Type::UInteger, Type::UInteger));
            // a digit's place and a count of bits are small constants
            choices.push_back([=, this] {
                auto a = Expr(c, Type::UInteger, depth - 1);
                if (a->kind == Ex::Lit) a = Leaf(c, Type::UInteger);
                const bool dig = Chance(50);
                return Bin(dig ? "DIG" : "REV", Type::UInteger, std::move(a),
                           Lit(Integral(Type::UInteger, static_cast<uint64_t>(dig ? Range(0, 4) : Range(1, 16)))));
            });
            choices.push_back(unary(Chance(50) ? "DCD" : "NCD"));
        }
        return OneOf(choices)();
    }
    const std::vector<Type> numeric = [&] {
        std::vector<Type> list;
        for (Type s : ScalarTypes())
            if (IsNumeric(s) && s != Type::Bit && s != Type::Nibble) list.push_back(s);
        return list;
    }();
    if (t == Type::Boolean) {
        for (int n = 0; n < 6; n++) {
            const Type operands = OneOf(numeric);
            choices.push_back(binary(OneOf(std::vector<std::string>{"=", "<>", "<", ">", "<=", ">="}), operands, t));
        }
        if (On(Group::Strings)) choices.push_back(binary(OneOf(std::vector<std::string>{"=", "<>", "<", ">"}), Type::String, t));
        for (const char* op : {"And", "Or", "Xor"}) choices.push_back(binary(op, t, t));
        choices.push_back(unary("Not"));
    } else if (t == Type::String) {
        choices.push_back(binary("&", t, t));
        for (Type from : numeric) choices.push_back(lib("CStr", {from}, t));
        choices.push_back(lib("CStr", {Type::Boolean}, t));
        for (const char* name : {"UCase", "LCase"}) choices.push_back(lib(name, {t}, t));
        for (const char* name : {"Left", "Right"})
            choices.push_back([=, this] {
                auto e = lib(name, {t}, t)();
                if (e->kind == Ex::Lib) e->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(Range(0, 4)))));
                return e;
            });
        choices.push_back([=, this] {
            auto e = lib("Mid", {t}, t)();
            if (e->kind != Ex::Lib) return e;
            e->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(Range(1, 3)))));
            e->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(Range(0, 3)))));
            return e;
        });
    } else if (t == Type::Single) {
        for (const char* op : {"+", "-", "*"}) choices.push_back(binary(op, t, t));
        for (Type from : numeric)
            if (from != Type::Single) choices.push_back(lib("CSng", {from}, t));
    } else if (t == Type::Bit || t == Type::Nibble) {
        for (const char* op : {"And", "Or", "Xor", "+", "-", "*", "\\", "Mod"}) choices.push_back(binary(op, t, t));
        choices.push_back(unary("Not"));
        choices.push_back(unary("-"));
    } else {
        for (const char* op : {"+", "-", "*", "+", "-", "\\", "Mod", "And", "Or", "Xor"}) choices.push_back(binary(op, t, t));
        if (IsSigned(t)) choices.push_back(unary("-"));
        if (Chance(30)) choices.push_back(unary("Not"));
        static const std::map<Type, const char*> conv = {
            {Type::Byte, "CByte"}, {Type::Integer, "CInt"}, {Type::UInteger, "CuInt"}, {Type::Long, "CLng"}, {Type::ULong, "CuLng"}};
        for (Type from : numeric)
            if (from != t) choices.push_back(lib(conv.at(t), {from}, t));
        choices.push_back(lib("Abs", {t}, t));
        for (const char* name : {"Min", "Max"}) choices.push_back(lib(name, {t, t}, t));
        if (t == Type::Integer && On(Group::Strings)) choices.push_back(lib("Len", {Type::String}, t));
    }
    if (On(Group::Calls) && Chance(40))
        if (auto call = PureCall(c, t, depth - 1)) return call;
    return OneOf(choices)();
}

// --- statements -------------------------------------------------------------------------

std::unique_ptr<St> Generator::NewSt(St::Kind kind) {
    auto s = std::make_unique<St>();
    s->kind = kind;
    s->id = ++ids_;
    return s;
}

void Generator::Stmts(Ctx& c, Block& out, int count) {
    for (int n = 0; n < count; n++) OneStmt(c, out);
}

void Generator::OneStmt(Ctx& c, Block& out) {
    // compound statements grow rarer with depth, loops end at four deep
    const int nest = std::max(0, 5 - c.depth);
    const bool deeper = c.loops.size() < 4;
    std::vector<std::pair<int, std::function<void()>>> choices = {
        {30, [&] { Assign(c, out); }},
        {12, [&] { Accumulate(c, out); }},
        {c.loops.empty() ? 8 : 4, [&] { Print(c, out, Range(1, 3)); }},
        {nest * 2, [&] { If(c, out); }},
    };
    if (On(Group::Select)) choices.push_back({nest * 3 / 2, [&] { Select(c, out); }});
    if (On(Group::For) && deeper) choices.push_back({nest * 2 + (c.loops.empty() ? 4 : 0), [&] { For(c, out); }});
    if (On(Group::Do) && deeper) choices.push_back({nest * 2, [&] { Do(c, out); }});
    if ((On(Group::Exit) || On(Group::Goto)) && !c.loops.empty()) choices.push_back({5, [&] { Jump(c, out); }});
    if (!callable_.empty() || !p_.records.empty()) choices.push_back({8, [&] { CallSub(c, out); }});
    if (On(Group::Effects)) choices.push_back({4, [&] { EffectCall(c, out); }});
    if (On(Group::Strings)) choices.push_back({5, [&] { TextStep(c, out); }});
    if (c.depth < 3) choices.push_back({nest, [&] { Shape(c, out); }});
    int total = 0;
    for (const auto& choice : choices) total += choice.first;
    int roll = static_cast<int>(Pick(static_cast<uint64_t>(total)));
    for (const auto& choice : choices) {
        if (roll < choice.first) {
            choice.second();
            return;
        }
        roll -= choice.first;
    }
}

void Generator::Assign(Ctx& c, Block& out) {
    if (On(Group::Copies) && Chance(15)) {
        Copy(c, out);
        return;
    }
    const Type t = OneOf(ScalarTypes());
    auto target = PlaceOf(c, t, true);
    if (!target) return;
    auto s = NewSt(St::Assign);
    s->ex.push_back(std::move(target));
    std::unique_ptr<Ex> read = On(Group::Data) && Chance(30) ? Read(c, t) : nullptr;
    // PBasic stores a comparison as the number 1 or 0
    if (!read && PBasic() && Chance(10)) read = Expr(c, Type::Boolean, Range(1, 2));
    s->ex.push_back(read ? std::move(read) : Expr(c, t, Range(0, 3)));
    out.push_back(std::move(s));
}

// PBasic's READ: a byte, or a word of a table of words into a Word, at an offset into a
// DATA block.
std::unique_ptr<Ex> Generator::Read(const Ctx& c, Type target) {
    const int block = static_cast<int>(Pick(p_.data.size()));
    const DataBlock& d = p_.data[static_cast<size_t>(block)];
    if (d.words && target != Type::UInteger) return nullptr;
    const int size = d.words ? 2 : 1;
    const int items = static_cast<int>(d.bytes.size()) / size;
    auto e = Node(Ex::Read, d.words ? Type::UInteger : Type::Byte);
    e->var = block;
    std::unique_ptr<Ex> offset = Index(c, 0, items);
    if (d.words) offset = Bin("*", Type::UInteger, std::move(offset), Lit(Integral(Type::UInteger, 2)));
    e->args.push_back(std::move(offset));
    return e;
}

// A variable or an element of an array of a structure or class.
std::unique_ptr<Ex> Generator::RecordPlace(const Ctx& c, int var) {
    const Var& v = p_.vars[static_cast<size_t>(var)];
    std::unique_ptr<Ex> place = VarEx(var);
    if (!v.IsArray()) return place;
    auto e = Node(Ex::Index, Type::Integer);
    e->record = v.record;
    e->args.push_back(std::move(place));
    e->args.push_back(Index(c, v.lower, v.count));
    return e;
}

// A whole structure or object assigned from another of its kind.
void Generator::Copy(Ctx& c, Block& out) {
    const std::vector<int> targets = RecordVars(c, true);
    if (targets.empty()) return;
    const int target = OneOf(targets);
    std::vector<int> sources;
    for (int r : RecordVars(c, false))
        if (p_.vars[static_cast<size_t>(r)].record == p_.vars[static_cast<size_t>(target)].record) sources.push_back(r);
    auto s = NewSt(St::Assign);
    s->ex.push_back(RecordPlace(c, target));
    s->ex.push_back(RecordPlace(c, OneOf(sources)));
    out.push_back(std::move(s));
}

// x = x op e: a counter or an accumulator.
void Generator::Accumulate(Ctx& c, Block& out) {
    std::vector<Type> types;
    for (Type t : ScalarTypes())
        if (t != Type::Boolean && t != Type::String) types.push_back(t);
    const Type t = OneOf(types);
    auto target = PlaceOf(c, t, true);
    if (!target) return;
    auto s = NewSt(St::Assign);
    auto read = target->Clone();
    s->ex.push_back(std::move(target));
    const std::string op = t == Type::Single ? "+" : OneOf(std::vector<std::string>{"+", "+", "-", "Xor", "Or"});
    s->ex.push_back(Bin(op, t, std::move(read), Chance(50) ? Lit(Integral(t, static_cast<uint64_t>(Range(1, 3)))) : Expr(c, t, 1)));
    if (t == Type::Single) s->ex[1]->args[1] = Lit(Real(0.25f * static_cast<float>(Range(1, 8))));
    out.push_back(std::move(s));
}

void Generator::Print(Ctx& c, Block& out, int items) {
    auto s = NewSt(St::Print);
    s->ex.push_back(Lit(Text("L" + std::to_string(s->id) + " ")));
    for (int n = 0; n < items; n++) {
        const Type t = OneOf(ScalarTypes());
        auto value = Expr(c, t, Range(0, 2));
        if (value->kind == Ex::Lit && !PBasic() && t != Type::String) {
            // CStr of a constant alone would print the constant's own type
            auto place = PlaceOf(c, t, false);
            if (!place) continue;
            value = std::move(place);
        }
        if (s->ex.size() > 1) s->ex.push_back(Lit(Text(" ")));
        s->ex.push_back(Printable(std::move(value)));
    }
    out.push_back(std::move(s));
}

// A value as a print item: CStr of it, a String or a PBasic number as it is.
std::unique_ptr<Ex> Generator::Printable(std::unique_ptr<Ex> value) {
    if (PBasic() || value->type == Type::String) return value;
    auto e = Node(Ex::Lib, Type::String);
    e->op = "CStr";
    e->args.push_back(std::move(value));
    return e;
}

// An arm of an If or a Select: a block of one or two statements.
void Generator::Arm(Ctx& c, St& s) {
    Block b;
    Stmts(c, b, Range(1, 2));
    s.blocks.push_back(std::move(b));
}

void Generator::If(Ctx& c, Block& out) {
    auto s = NewSt(St::If);
    c.depth++;
    const int arms = Chance(60) ? 1 : Range(2, 3);
    for (int n = 0; n < arms; n++) {
        s->ex.push_back(Condition(c, Range(1, 2)));
        Arm(c, *s);
    }
    s->hasElse = Chance(50);
    if (s->hasElse) Arm(c, *s);
    c.depth--;
    out.push_back(std::move(s));
}

// Select Case over an integral (PBasic: word) or String selector: values, lists, ranges,
// Is tests and perhaps Case Else.
void Generator::Select(Ctx& c, Block& out) {
    std::vector<Type> types = {Type::Integer, Type::Byte};
    if (PBasic()) types = {Type::UInteger, Type::Byte, Type::Nibble};
    if (On(Group::Long)) types.push_back(Type::Long);
    if (On(Group::Strings)) types.push_back(Type::String);
    const Type t = OneOf(types);
    auto s = NewSt(St::Select);
    auto selector = Expr(c, t, Range(0, 2));
    if (selector->kind == Ex::Lit) selector = PlaceOf(c, t, false);
    if (!selector) return;
    s->ex.push_back(std::move(selector));
    c.depth++;
    const int cases = Range(1, 3);
    for (int n = 0; n < cases; n++) {
        std::vector<CaseLabel> labels;
        for (int k = Chance(60) ? 1 : Range(2, 3); k > 0; k--) {
            CaseLabel label;
            const int kind = static_cast<int>(Pick(3));
            label.kind = kind == 0 ? CaseLabel::Value : kind == 1 ? CaseLabel::Range : CaseLabel::Is;
            // constants: the selector may become one when it is mended, and a constant
            // selector takes no case value of a declared type
            label.a = Lit(Literal(t));
            if (label.kind == CaseLabel::Range) {
                label.b = Lit(Literal(t));
                if (t != Type::String && label.a->kind == Ex::Lit && label.b->lit.i < label.a->lit.i) std::swap(label.a, label.b);
                if (t == Type::String && label.a->kind == Ex::Lit && label.b->lit.s < label.a->lit.s) std::swap(label.a, label.b);
            }
            if (label.kind == CaseLabel::Is) label.op = OneOf(std::vector<std::string>{"<", ">", "<=", ">=", "<>"});
            labels.push_back(std::move(label));
        }
        s->cases.push_back(std::move(labels));
        Arm(c, *s);
    }
    s->hasElse = Chance(60);
    if (s->hasElse) Arm(c, *s);
    c.depth--;
    out.push_back(std::move(s));
}

// A new variable that only a loop writes: a For's control or a Do's counter.
int Generator::LoopVar(Ctx& c, Type t) {
    Var v;
    v.name = Fresh(t == Type::Integer && !PBasic() ? "i" : "j");
    v.type = t;
    v.kind = PBasic() ? Var::Module : Var::Local;
    v.owner = PBasic() ? -1 : c.proc;
    const int id = AddVar(v);
    if (!PBasic()) p_.procs[static_cast<size_t>(c.proc)].locals.push_back(id);
    loopVars_.insert(id);
    return id;
}

// A loop's body; the loop's exit label, when a GoTo may take it, goes after the loop.
Block Generator::Body(Ctx& c, char loop, int count) {
    c.loops.push_back(loop);
    c.depth++;
    Block body;
    Stmts(c, body, count);
    c.depth--;
    c.loops.pop_back();
    return body;
}

void Generator::For(Ctx& c, Block& out) {
    std::vector<Type> types = {Type::Integer, Type::Integer, Type::Byte};
    if (PBasic()) types = {Type::Byte, Type::UInteger, Type::Nibble};
    else {
        if (On(Group::Long)) types.push_back(Type::Long);
        if (On(Group::Single) && Chance(20)) types.push_back(Type::Single);
    }
    const Type t = OneOf(types);
    auto s = NewSt(St::For);
    s->var = LoopVar(c, t);
    // PBasic counts down when the end lies below the start, by the step's size
    const bool down = PBasic() ? Chance(30) : IsSigned(t) && Chance(30);
    int from = Range(0, 4), to = from + Range(-1, 4), step = Chance(70) ? 1 : Range(2, 3);
    if (down) std::swap(from, to);
    if (t == Type::Single) {
        s->ex.push_back(Lit(Real(static_cast<float>(from) / 2)));
        s->ex.push_back(Lit(Real(static_cast<float>(to) / 2)));
        s->ex.push_back(Lit(Real(down ? -0.5f : 0.5f)));
    } else {
        // a bound from a variable: the loop runs as often as the program says
        auto bound = [&](int value) -> std::unique_ptr<Ex> {
            if (Chance(25))
                if (auto place = PlaceOf(c, t, false)) return place;
            return Lit(Integral(t, static_cast<uint64_t>(std::max(0, value))));
        };
        s->ex.push_back(bound(from));
        s->ex.push_back(bound(to));
        if (step != 1 || down || Chance(20)) {
            if ((PBasic() || IsSigned(t)) && Chance(15) && !Scalars(c, t, false).empty()) s->ex.push_back(PlaceOf(c, t, false));
            else s->ex.push_back(Lit(Integral(t, static_cast<uint64_t>(down && !PBasic() ? -step : step))));
        }
        if (PBasic() && s->ex.size() < 3 && Chance(30)) s->ex.push_back(Lit(Integral(t, static_cast<uint64_t>(step))));
    }
    WithExitLabel(c, out, [&] {
        s->blocks.push_back(Body(c, 'F', Range(1, 3)));
        out.push_back(std::move(s));
    });
}

// A Do loop of one of its forms, counted: the counter starts at 0, the body's first
// statement steps it, and the condition stops at the limit whatever else it says.
void Generator::Do(Ctx& c, Block& out) {
    const Type t = PBasic() ? Type::Byte : Type::Integer;
    const int counter = LoopVar(c, t);
    const int limit = Range(1, 5);
    auto s = NewSt(St::Do);
    s->var = counter;
    s->limit = limit;
    std::vector<DoForm> forms = {DoForm::DoWhile, DoForm::DoUntil, DoForm::LoopWhile, DoForm::LoopUntil};
    if (!PBasic()) forms.push_back(DoForm::WhileWend);
    s->form = OneOf(forms);
    auto start = NewSt(St::Assign);
    start->ex.push_back(VarEx(counter));
    start->ex.push_back(Lit(Integral(t, 0)));
    out.push_back(std::move(start));
    const bool until = s->form == DoForm::DoUntil || s->form == DoForm::LoopUntil;
    // the user's part of the condition: anything, or a Function with effects
    std::unique_ptr<Ex> user;
    if (On(Group::Effects) && Chance(30)) {
        std::vector<int> impure;
        for (int proc : callable_)
            if (p_.procs[static_cast<size_t>(proc)].function && impure_[static_cast<size_t>(proc)]) impure.push_back(proc);
        if (!impure.empty()) {
            Ctx local = c;
            auto call = CallEx(local, OneOf(impure), 0);
            if (call) {
                const Type t = call->type;
                user = Bin(OneOf(std::vector<std::string>{"<", ">", "<>"}), Type::Boolean, std::move(call), Lit(Literal(t)));
            }
        }
    }
    if (!user) user = Condition(c, Range(1, 2));
    std::unique_ptr<Ex> bound = Bin(until ? ">=" : "<", Type::Boolean, VarEx(counter), Lit(Integral(t, static_cast<uint64_t>(limit))));
    s->ex.push_back(Bin(until ? "Or" : "And", Type::Boolean, std::move(bound), std::move(user)));
    WithExitLabel(c, out, [&] {
        Block body = Body(c, s->form == DoForm::WhileWend ? 'W' : 'D', Range(1, 3));
        auto step = NewSt(St::Assign);
        step->ex.push_back(VarEx(counter));
        step->ex.push_back(Bin("+", t, VarEx(counter), Lit(Integral(t, 1))));
        body.insert(body.begin(), std::move(step));
        s->blocks.push_back(std::move(body));
        out.push_back(std::move(s));
    });
}

// Adds the loop (`loop` builds it into `out`), sometimes with a label after it that a GoTo
// in its body may take.
void Generator::WithExitLabel(Ctx& c, Block& out, const std::function<void()>& loop) {
    const bool label = On(Group::Goto) && Chance(30);
    if (label) c.exits.push_back(p_.labels++);
    loop();
    if (!label) return;
    auto l = NewSt(St::Label);
    l->label = c.exits.back();
    c.exits.pop_back();
    out.push_back(std::move(l));
}

// If cond Then Exit For / Exit Do / GoTo a label after an enclosing loop.
void Generator::Jump(Ctx& c, Block& out) {
    std::unique_ptr<St> jump;
    if (On(Group::Goto) && !c.exits.empty() && Chance(50)) {
        jump = NewSt(St::Goto);
        jump->label = OneOf(c.exits);
    } else if (On(Group::Exit)) {
        const size_t doAt = c.loops.find_last_of("DW");
        const bool canFor = c.loops.find('F') != std::string::npos;
        const bool canDo = doAt != std::string::npos && c.loops[doAt] == 'D';
        if (PBasic()) {
            // EXIT leaves the innermost loop of either kind
            jump = NewSt(St::Exit);
            jump->exitFor = c.loops.back() == 'F';
        } else if (canFor || canDo) {
            jump = NewSt(St::Exit);
            jump->exitFor = canFor && (!canDo || Chance(50));
        }
    }
    if (!jump) return;
    auto s = NewSt(St::If);
    s->ex.push_back(Condition(c, Range(1, 2)));
    Block b;
    b.push_back(std::move(jump));
    s->blocks.push_back(std::move(b));
    out.push_back(std::move(s));
}

// Call of a Sub, or of a method Sub on an object or an element of an array of objects.
void Generator::CallSub(Ctx& c, Block& out) {
    std::vector<int> subs;
    for (int proc : callable_)
        if (!p_.procs[static_cast<size_t>(proc)].function && proc != c.proc) subs.push_back(proc);
    if (p_.procs[static_cast<size_t>(c.proc)].record < 0)
        for (const Record& r : p_.records)
            for (int m : r.methods)
                if (!p_.procs[static_cast<size_t>(m)].function) subs.push_back(m);
    if (subs.empty()) return;
    CallOf(c, OneOf(subs), out);
}

// A call of the procedure as a statement of its own: Call of a Sub, x = F(...) of a
// Function, so that a Function with effects stands alone.
void Generator::CallOf(Ctx& c, int proc, Block& out) {
    const Proc& pr = p_.procs[static_cast<size_t>(proc)];
    std::unique_ptr<Ex> target;
    if (pr.function) {
        target = PlaceOf(c, pr.ret, true);
        if (!target || target->kind != Ex::Var) {
            // a local of its own takes the result
            Var v;
            v.name = Fresh("v");
            v.kind = Var::Local;
            v.type = pr.ret;
            v.owner = c.proc;
            const int var = AddVar(v);
            p_.procs[static_cast<size_t>(c.proc)].locals.push_back(var);
            target = VarEx(var);
        }
    }
    auto call = CallEx(c, proc, pr.function ? 0 : 1);
    if (!call) return;
    auto s = NewSt(pr.function ? St::Assign : St::Call);
    if (target) s->ex.push_back(std::move(target));
    s->ex.push_back(std::move(call));
    out.push_back(std::move(s));
}

// Every procedure that no call from Main reaches gets a call at Main's end (callers are
// made after their callees, so the latest first), so that none is made in vain.
void Generator::CallUnreached(Ctx& c, Block& body) {
    std::set<int> reached;
    for (int proc = static_cast<int>(p_.procs.size()) - 2; proc >= 0; proc--) {
        auto calls = [proc](const Ex& e) { return e.kind == Ex::Call && e.proc == proc; };
        bool found = BlockUses(body, calls);
        for (int caller : reached) found = found || BlockUses(p_.procs[static_cast<size_t>(caller)].body, calls);
        if (!found && p_.procs[static_cast<size_t>(proc)].record < 0) CallOf(c, proc, body);
        if (found || BlockUses(body, calls)) reached.insert(proc);
    }
}

// x = F(...) with a Function that changes what others read: the call stands alone.
void Generator::EffectCall(Ctx& c, Block& out) {
    std::vector<int> impure;
    for (int proc : callable_)
        if (p_.procs[static_cast<size_t>(proc)].function && impure_[static_cast<size_t>(proc)] && proc != c.proc) impure.push_back(proc);
    if (impure.empty()) return;
    CallOf(c, OneOf(impure), out);
}

// A String grows or shrinks: s = s & e, s = Left(s, n) & e, s = Mid(s, k, n).
void Generator::TextStep(Ctx& c, Block& out) {
    auto target = PlaceOf(c, Type::String, true);
    if (!target) return;
    auto s = NewSt(St::Assign);
    auto read = target->Clone();
    s->ex.push_back(std::move(target));
    std::unique_ptr<Ex> tail = Expr(c, Type::String, 1);
    if (Chance(50)) {
        auto left = Node(Ex::Lib, Type::String);
        left->op = Chance(50) ? "Left" : "Right";
        left->args.push_back(std::move(read));
        left->args.push_back(Lit(Integral(Type::Integer, static_cast<uint64_t>(Range(2, 8)))));
        read = std::move(left);
    }
    s->ex.push_back(Bin("&", Type::String, std::move(read), std::move(tail)));
    out.push_back(std::move(s));
}

// The shapes of loop-carried state that a compiler's value tracking must follow around
// the loop: a value set before a loop and read only after it; a value changed in an
// outer loop and read only in an inner one; a value read one round after it was written.
void Generator::Shape(Ctx& c, Block& out) {
    std::vector<Type> types = {Type::Integer, Type::Byte};
    if (PBasic()) types = {Type::UInteger, Type::Byte};
    else if (On(Group::Long)) types.push_back(Type::Long);
    const Type t = OneOf(types);
    auto target = PlaceOf(c, t, true);
    if (!target) return;
    const int kind = static_cast<int>(Pick(3));
    auto set = NewSt(St::Assign);
    set->ex.push_back(target->Clone());
    set->ex.push_back(Expr(c, t, 1));
    if (kind == 0) {
        // set; a loop that does not touch it; read after
        out.push_back(std::move(set));
        if (On(Group::For)) For(c, out);
        else if (On(Group::Do)) Do(c, out);
        auto print = NewSt(St::Print);
        print->ex.push_back(Lit(Text("A" + std::to_string(print->id) + " ")));
        print->ex.push_back(Printable(std::move(target)));
        out.push_back(std::move(print));
        return;
    }
    if (!On(Group::For) && !On(Group::Do)) return;
    // kind 1: outer loop steps it, the inner loop alone reads it; kind 2: read, then set
    out.push_back(std::move(set));
    const int before = static_cast<int>(out.size());
    if (On(Group::For) && Chance(50)) For(c, out);
    else if (On(Group::Do)) Do(c, out);
    else For(c, out);
    St* loop = nullptr;
    for (size_t k = static_cast<size_t>(before); k < out.size(); k++)
        if (out[k]->kind == St::For || out[k]->kind == St::Do) loop = out[k].get();
    if (!loop) return;
    Block& body = loop->blocks[0];
    const size_t head = loop->kind == St::Do ? 1 : 0;
    auto step = NewSt(St::Assign);
    step->ex.push_back(target->Clone());
    step->ex.push_back(Bin(kind == 1 ? "+" : "Xor", t, target->Clone(), Lit(Integral(t, static_cast<uint64_t>(Range(1, 3))))));
    if (kind == 1) {
        body.insert(body.begin() + static_cast<long>(head), std::move(step));
        Ctx inner = c;
        inner.loops += loop->kind == St::For ? 'F' : loop->form == DoForm::WhileWend ? 'W' : 'D';
        inner.depth++;
        Block nested;
        const int acc = [&] {
            auto place = PlaceOf(inner, t, true);
            return place && place->kind == Ex::Var ? place->var : -1;
        }();
        if (acc < 0 || !On(Group::For)) return;
        For(inner, nested);
        if (nested.empty()) return;
        St& innerLoop = nested.back()->kind == St::Label ? *nested[nested.size() - 2] : *nested.back();
        auto add = NewSt(St::Assign);
        add->ex.push_back(VarEx(acc));
        add->ex.push_back(Bin("+", t, VarEx(acc), target->Clone()));
        innerLoop.blocks[0].push_back(std::move(add));
        for (auto& s : nested) body.push_back(std::move(s));
    } else {
        // read (printed) before the write, so each round shows the last round's value
        auto print = NewSt(St::Print);
        print->ex.push_back(Lit(Text("B" + std::to_string(print->id) + " ")));
        print->ex.push_back(Printable(target->Clone()));
        body.insert(body.begin() + static_cast<long>(head), std::move(print));
        body.push_back(std::move(step));
    }
}

// --- mending ----------------------------------------------------------------------------

// Finds the expression or statement with the id, and the place that owns it.
struct Found {
    std::unique_ptr<Ex>* ex = nullptr;
    Ex* parent = nullptr;
    Block* block = nullptr;
    size_t at = 0;
};

bool FindEx(std::unique_ptr<Ex>& e, int id, Ex* parent, Found& f) {
    if (!e) return false;
    if (e->id == id) {
        f.ex = &e;
        f.parent = parent;
        return true;
    }
    for (auto& arg : e->args)
        if (FindEx(arg, id, e.get(), f)) return true;
    return false;
}

bool FindIn(Block& block, int id, Found& f) {
    for (size_t k = 0; k < block.size(); k++) {
        St& s = *block[k];
        if (s.id == id) {
            f.block = &block;
            f.at = k;
            return true;
        }
        for (auto& e : s.ex)
            if (FindEx(e, id, nullptr, f)) {
                f.block = &block;
                f.at = k;
                return true;
            }
        for (auto& labels : s.cases)
            for (CaseLabel& label : labels)
                if (FindEx(label.a, id, nullptr, f) || FindEx(label.b, id, nullptr, f)) {
                    f.block = &block;
                    f.at = k;
                    return true;
                }
        for (Block& b : s.blocks)
            if (FindIn(b, id, f)) return true;
    }
    return false;
}

// Mends the node the interpreter found at fault: an expression gives way to a part of it
// or a constant, a loop gets constant bounds, a statement that runs too often goes.
bool Generator::Mend(const Outcome& o) {
    if (o.fault == Fault::Malformed) return false;
    Found f;
    bool found = false;
    for (Proc& proc : p_.procs)
        if (FindIn(proc.body, o.node, f)) {
            found = true;
            break;
        }
    if (!found) return false;
    if (f.ex && o.fault == Fault::Index && (*f.ex)->kind == Ex::Index) {
        Ex& e = **f.ex;
        const Var& v = p_.vars[static_cast<size_t>(e.args[0]->var)];
        e.args[1] = Lit(Integral(Type::Integer, static_cast<uint64_t>(v.lower + static_cast<int>(Pick(static_cast<uint64_t>(v.count))))));
        return true;
    }
    St& s = *(*f.block)[f.at];
    if (f.ex && s.kind == St::Print) {
        // the print item that holds the node at fault goes, with the blank before it
        for (size_t k = 0; k < s.ex.size(); k++)
            if (Found item; FindEx(s.ex[k], o.node, nullptr, item)) {
                s.ex.erase(s.ex.begin() + static_cast<long>(k));
                // the blank between it and the item before (or after) it goes too
                auto blank = [&](size_t at) { return at < s.ex.size() && s.ex[at]->kind == Ex::Lit && s.ex[at]->lit.s == " "; };
                if (k > 1 && blank(k - 1)) s.ex.erase(s.ex.begin() + static_cast<long>(k - 1));
                else if (blank(k)) s.ex.erase(s.ex.begin() + static_cast<long>(k));
                if (s.ex.empty()) f.block->erase(f.block->begin() + static_cast<long>(f.at));
                return true;
            }
    }
    if (f.ex && !(o.fault == Fault::Depth && s.kind == St::Call && f.ex == &s.ex[0])) {
        Ex& e = **f.ex;
        std::unique_ptr<Ex> part;
        if (e.kind == Ex::Binary && e.op == "&") part = std::move(e.args[1]);
        else if (e.kind == Ex::Binary && e.args[0]->type == e.type) part = std::move(e.args[e.args[0]->kind == Ex::Lit ? 1 : 0]);
        const Type t = e.type;
        if (!part) part = Lit(t == Type::String ? Text("z") : t == Type::Single ? Real(1) : Integral(t, 1));
        *f.ex = std::move(part);
        whole::Collapse(p_);
        return true;
    }
    if (s.kind == St::For && o.fault == Fault::Loop && s.ex[0]->type != Type::Single) {
        const Type t = s.ex[0]->type;
        const int from = Range(1, 3);
        s.ex[0] = Lit(Integral(t, static_cast<uint64_t>(from)));
        s.ex[1] = Lit(Integral(t, static_cast<uint64_t>(from + Range(0, 3))));
        s.ex.resize(2);
        return true;
    }
    if (s.kind == St::Label) return false;
    f.block->erase(f.block->begin() + static_cast<long>(f.at));
    return true;
}

// Labels that no GoTo takes go: a loop gets its label before the GoTo is drawn.
void Generator::DropUnusedLabels() {
    std::set<int> taken;
    std::function<void(Block&, bool)> walk = [&](Block& b, bool drop) {
        for (size_t k = b.size(); k-- > 0;) {
            St& s = *b[k];
            if (s.kind == St::Goto) taken.insert(s.label);
            if (drop && s.kind == St::Label && !taken.count(s.label)) b.erase(b.begin() + static_cast<long>(k));
            else
                for (Block& inner : s.blocks) walk(inner, drop);
        }
    };
    for (bool drop : {false, true})
        for (Proc& proc : p_.procs) walk(proc.body, drop);
}

// Whether every line of the source is one the compiler reads: the mends of an
// expression wrap it, and the wraps of a deep one can pass the limit.
bool LinesFit(const std::string& text) {
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end - start > MaxLineLength) return false;
        start = end + 1;
    }
    return true;
}

bool Generator::Make() {
    // the groups this program draws from: each one that is on, by a fair chance
    for (int g = 0; g < static_cast<int>(Group::Count); g++)
        if (groups_.on[g] && (g <= static_cast<int>(Group::Do) || Chance(55))) use_.insert(static_cast<Group>(g));
    if (PBasic())
        for (Group g : {Group::ByRef, Group::Recursion, Group::Static, Group::Effects, Group::Strings, Group::Structs,
                        Group::Objects, Group::Single, Group::Long})
            use_.erase(g);
    else
        use_.erase(Group::Data);
    ModuleVariables();
    if (!PBasic()) Records();
    if (On(Group::Data)) FillData();
    Procedures();
    Proc main;
    main.name = "Main";
    p_.procs.push_back(std::move(main));
    impure_.push_back(true);
    const int id = static_cast<int>(p_.procs.size() - 1);
    Ctx c;
    c.proc = id;
    Block body;
    if (!PBasic())
        for (int n = Range(1, 3); n > 0; n--) {
            Var v;
            v.name = Fresh("v");
            v.kind = Var::Local;
            v.type = OneOf(ScalarTypes());
            v.owner = id;
            p_.procs[static_cast<size_t>(id)].locals.push_back(AddVar(v));
        }
    if (!PBasic()) LocalAggregates(id);
    Prologue(id, body);
    Stmts(c, body, Range(4, 9));
    CallUnreached(c, body);
    FinalPrints(id, body);
    p_.procs[static_cast<size_t>(id)].body = std::move(body);
    DropUnusedLabels();
    whole::Collapse(p_);
    for (int mends = 0; mends < 100; mends++) {
        const Outcome o = Interpret(p_);
        if (o.Valid()) {
            Features();
            return LinesFit(Render(p_));
        }
        if (!Mend(o)) return false;
    }
    return false;
}

// The groups whose forms the finished program holds.
void Generator::Features() {
    auto add = [&](Group g) { p_.features.insert(GroupName(g)); };
    std::function<void(const Ex&)> ex = [&](const Ex& e) {
        if (e.kind == Ex::Read) add(Group::Data);
        if (e.kind == Ex::Call) {
            const Proc& proc = p_.procs[static_cast<size_t>(e.proc)];
            add(proc.record >= 0 ? Group::Objects : Group::Calls);
            if (recursive_.count(e.proc)) add(Group::Recursion);
            if (proc.function && impure_[static_cast<size_t>(e.proc)]) add(Group::Effects);
            for (int param : proc.params)
                if (p_.vars[static_cast<size_t>(param)].byRef) add(Group::ByRef);
        }
        if (e.kind == Ex::Var && e.var >= 0) {
            const Var& v = p_.vars[static_cast<size_t>(e.var)];
            if (v.kind == Var::Static) add(Group::Static);
            if (v.IsArray() && v.kind != Var::Member && v.record < 0 && v.type != Type::Bit && v.type != Type::Nibble) add(Group::Arrays);
            if (v.record >= 0) add(p_.records[static_cast<size_t>(v.record)].isClass ? Group::Objects : Group::Structs);
        }
        if (e.type == Type::String && (e.kind == Ex::Var || e.kind == Ex::Member || e.op == "&")) add(Group::Strings);
        if (e.type == Type::Bit || e.type == Type::Nibble || (e.kind == Ex::Var && e.var >= 0 && p_.vars[static_cast<size_t>(e.var)].host >= 0))
            add(Group::SubByte);
        if (e.type == Type::Single) add(Group::Single);
        if (e.type == Type::Long || e.type == Type::ULong) add(Group::Long);
        for (const auto& arg : e.args) ex(*arg);
    };
    std::function<void(const Block&)> block = [&](const Block& b) {
        for (const auto& s : b) {
            static const std::map<St::Kind, Group> kinds = {{St::For, Group::For}, {St::Do, Group::Do}, {St::Exit, Group::Exit},
                                                             {St::Goto, Group::Goto}, {St::Select, Group::Select}};
            if (const auto k = kinds.find(s->kind); k != kinds.end()) add(k->second);
            for (const auto& e : s->ex) ex(*e);
            if (s->kind == St::Assign && s->ex[0]->record >= 0) add(Group::Copies);
            for (const Block& inner : s->blocks) block(inner);
        }
    };
    for (const Proc& proc : p_.procs) block(proc.body);
}

}  // namespace

const char* GroupName(Group g) { return GroupNames[static_cast<int>(g)]; }

Groups Groups::All() {
    Groups g;
    for (bool& on : g.on) on = true;
    return g;
}

bool Groups::Parse(const std::string& text, Groups& groups, std::string& bad) {
    return ParseGroupList(text, GroupNames, groups.on, bad);
}

std::string Groups::Names() const { return GroupList(GroupNames, on); }

Program Generate(uint64_t seed, const Groups& groups, Dialect dialect) {
    // a program that cannot be mended gives way to one of the seed's next dice
    for (uint64_t attempt = 0;; attempt++) {
        Generator generator(seed * 1000003 + attempt, groups, dialect);
        if (!generator.Make() && attempt < 50) continue;
        Program p = generator.Take();
        p.seed = seed;
        return p;
    }
}

}  // namespace difftest::whole
