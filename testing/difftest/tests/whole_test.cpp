// The whole-program generator, its reference interpreter and its reducer. The interpreter
// is the campaigns' oracle, so its rules are checked here on small trees against lines
// worked out by hand from the language's rules; the generator must give valid programs
// only, the same for a seed, with no trace of a group left out; the reducer's variants
// must stay programs the interpreter can run.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "testing/difftest/whole.h"

namespace {

using namespace difftest;
using namespace difftest::whole;

// Builds small programs by hand: variables, expressions and statements of Main.
class Builder {
public:
    explicit Builder(Dialect dialect = Dialect::Vandrel) { p.dialect = dialect; }

    int Variable(Type t, Var::Kind kind = Var::Module, int lower = 0, int count = 0) {
        Var v;
        v.name = "v" + std::to_string(p.vars.size());
        v.type = t;
        v.kind = kind;
        v.lower = lower;
        v.count = count;
        p.vars.push_back(v);
        const int id = static_cast<int>(p.vars.size() - 1);
        if (kind != Var::Module) Proc(main_).locals.push_back(id);
        return id;
    }
    int Alias(Type t, int host, int bit, int count = 0) {
        const int id = Variable(t, Var::Module, 0, count);
        p.vars[static_cast<size_t>(id)].host = host;
        p.vars[static_cast<size_t>(id)].hostBit = bit;
        return id;
    }

    std::unique_ptr<Ex> Node(Ex::Kind kind, Type t) {
        auto e = std::make_unique<Ex>();
        e->kind = kind;
        e->type = t;
        e->id = ++ids_;
        return e;
    }
    std::unique_ptr<Ex> Lit(Value v) {
        auto e = Node(Ex::Lit, v.type);
        e->lit = std::move(v);
        return e;
    }
    std::unique_ptr<Ex> Int(int64_t v, Type t = Type::Integer) { return Lit(Integral(t, static_cast<uint64_t>(v))); }
    std::unique_ptr<Ex> Get(int var) {
        auto e = Node(Ex::Var, p.vars[static_cast<size_t>(var)].type);
        e->var = var;
        return e;
    }
    std::unique_ptr<Ex> At(int array, std::unique_ptr<Ex> index) {
        auto e = Node(Ex::Index, p.vars[static_cast<size_t>(array)].type);
        e->args.push_back(Get(array));
        e->args.push_back(std::move(index));
        return e;
    }
    std::unique_ptr<Ex> Op(const std::string& op, std::unique_ptr<Ex> a, std::unique_ptr<Ex> b) {
        const bool relation = op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
        auto e = Node(Ex::Binary, relation ? Type::Boolean : a->type);
        e->op = op;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }
    std::unique_ptr<Ex> Str(std::unique_ptr<Ex> a) {
        auto e = Node(Ex::Lib, Type::String);
        e->op = "CStr";
        e->args.push_back(std::move(a));
        return e;
    }

    std::unique_ptr<St> Stmt(St::Kind kind) {
        auto s = std::make_unique<St>();
        s->kind = kind;
        s->id = ++ids_;
        return s;
    }
    std::unique_ptr<St> Set(std::unique_ptr<Ex> place, std::unique_ptr<Ex> value) {
        auto s = Stmt(St::Assign);
        s->ex.push_back(std::move(place));
        s->ex.push_back(std::move(value));
        return s;
    }
    std::unique_ptr<St> Show(std::unique_ptr<Ex> a) {
        auto s = Stmt(St::Print);
        s->ex.push_back(p.dialect == Dialect::PBasic || a->type == Type::String ? std::move(a) : Str(std::move(a)));
        return s;
    }
    std::unique_ptr<St> For(int control, int64_t from, int64_t to, int64_t step, Block body) {
        const Type t = p.vars[static_cast<size_t>(control)].type;
        auto s = Stmt(St::For);
        s->var = control;
        s->ex.push_back(Int(from, t));
        s->ex.push_back(Int(to, t));
        if (step != 1) s->ex.push_back(Int(step, t));
        s->blocks.push_back(std::move(body));
        return s;
    }
    std::unique_ptr<St> Do(DoForm form, std::unique_ptr<Ex> condition, Block body) {
        auto s = Stmt(St::Do);
        s->form = form;
        s->ex.push_back(std::move(condition));
        s->blocks.push_back(std::move(body));
        return s;
    }
    std::unique_ptr<St> If(std::unique_ptr<Ex> condition, Block then) {
        auto s = Stmt(St::If);
        s->ex.push_back(std::move(condition));
        s->blocks.push_back(std::move(then));
        return s;
    }
    std::unique_ptr<St> Jump(St::Kind kind, int label = 0, bool exitFor = false) {
        auto s = Stmt(kind);
        s->label = label;
        s->exitFor = exitFor;
        return s;
    }
    template <typename... S>
    static Block Body(S... statements) {
        Block b;
        (b.push_back(std::move(statements)), ...);
        return b;
    }

    // Main's statements; the program's outcome.
    Outcome Run(Block body) {
        Proc(main_).body = std::move(body);
        return Interpret(p);
    }

    Program p;

private:
    whole::Proc& Proc(int) {
        if (p.procs.empty()) {
            p.procs.emplace_back();
            p.procs.back().name = "Main";
        }
        return p.procs.back();
    }
    int main_ = 0;
    int ids_ = 0;
};

std::vector<std::string> Lines(std::initializer_list<const char*> lines) { return {lines.begin(), lines.end()}; }

// Loops: the control of a For after it is the first value past the end (or the start, when
// the loop never runs); a negative step counts down; Exit For leaves the innermost For,
// through a Do inside it; a GoTo leaves two loops at once.
TEST(DifftestWholeInterpreter, LoopsAndJumps) {
    Builder b;
    const int i = b.Variable(Type::Integer, Var::Local), j = b.Variable(Type::Integer, Var::Local);
    const int n = b.Variable(Type::Integer, Var::Local);
    Block body = Builder::Body(
        b.For(i, 5, 1, -2, Builder::Body(b.Show(b.Get(i)))), b.Show(b.Get(i)),
        b.For(j, 1, 0, 1, Builder::Body(b.Show(b.Int(99)))), b.Show(b.Get(j)), b.Set(b.Get(n), b.Int(0)),
        b.For(i, 1, 3, 1,
              Builder::Body(b.Do(DoForm::LoopUntil, b.Op(">", b.Get(n), b.Int(100)),
                                 Builder::Body(b.Set(b.Get(n), b.Op("+", b.Get(n), b.Int(1))),
                                               b.If(b.Op("=", b.Get(n), b.Int(2)), Builder::Body(b.Jump(St::Exit, 0, true))))))),
        b.Show(b.Op("+", b.Op("*", b.Get(i), b.Int(10)), b.Get(n))),
        b.For(i, 1, 3, 1,
              Builder::Body(b.For(j, 1, 3, 1,
                                  Builder::Body(b.If(b.Op("=", b.Get(j), b.Int(2)), Builder::Body(b.Jump(St::Goto, 7))),
                                                b.Show(b.Get(j)))))),
        b.Jump(St::Label, 7), b.Show(b.Op("+", b.Op("*", b.Get(i), b.Int(10)), b.Get(j))));
    const Outcome o = b.Run(std::move(body));
    ASSERT_TRUE(o.Valid()) << o.why;
    EXPECT_EQ(o.lines, Lines({"5", "3", "1", "-1", "1", "12", "1", "12"}));
}

// Arithmetic: integer division truncates toward zero and the remainder takes the
// dividend's sign; Not complements in the type's width; CStr writes a Single with one
// decimal at least, a Boolean as True or False.
TEST(DifftestWholeInterpreter, Arithmetic) {
    Builder b;
    Block body = Builder::Body(
        b.Show(b.Op("\\", b.Int(-7), b.Int(2))), b.Show(b.Op("Mod", b.Int(-7), b.Int(2))), b.Show(b.Op("Mod", b.Int(7), b.Int(-2))),
        b.Show(b.Op("\\", b.Int(200, Type::Byte), b.Int(7, Type::Byte))), b.Show(b.Op("Xor", b.Int(5, Type::Byte), b.Int(255, Type::Byte))),
        b.Show(b.Lit(Real(2.5f))), b.Show(b.Lit(Real(-0.25f))), b.Show(b.Lit(Real(12))), b.Show(b.Lit(Real(0))),
        b.Show(b.Op("*", b.Lit(Real(0.75f)), b.Lit(Real(-3)))), b.Show(b.Op("<", b.Lit(Text("ab")), b.Lit(Text("b")))),
        b.Show(b.Op("&", b.Lit(Text("x")), b.Lit(Text("yz")))));
    const Outcome o = b.Run(std::move(body));
    ASSERT_TRUE(o.Valid()) << o.why;
    EXPECT_EQ(o.lines, Lines({"-3", "-1", "1", "28", "250", "2.5", "-0.25", "12.0", "0.0", "-2.25", "True", "xyz"}));
}

// A Bit or Nibble sum, difference or product keeps only its type's bits, where a wider
// type's result out of range is an overflow: a Bit counts modulo 2, a Nibble modulo 16,
// and a comparison sees the kept bits.
TEST(DifftestWholeInterpreter, SubByteArithmeticKeepsItsBits) {
    Builder b;
    const int bit = b.Variable(Type::Bit), nib = b.Variable(Type::Nibble);
    auto nibble = [&](int64_t v) { return b.Int(v, Type::Nibble); };
    Block body = Builder::Body(
        b.Set(b.Get(bit), b.Int(1, Type::Bit)), b.Set(b.Get(nib), nibble(15)),
        b.Show(b.Op("-", b.Get(bit), b.Int(1, Type::Bit))), b.Show(b.Op("+", b.Get(bit), b.Int(1, Type::Bit))),
        b.Show(b.Op("-", b.Int(0, Type::Bit), b.Get(bit))), b.Show(b.Op("+", b.Get(nib), nibble(1))),
        b.Show(b.Op("*", b.Get(nib), b.Get(nib))), b.Show(b.Op("-", nibble(6), nibble(7))),
        b.Show(b.Op("<", b.Op("+", b.Get(nib), nibble(1)), nibble(1))));
    const Outcome o = b.Run(std::move(body));
    ASSERT_TRUE(o.Valid()) << o.why;
    EXPECT_EQ(o.lines, Lines({"0", "0", "1", "0", "1", "15", "True"}));
}

// What the language leaves to the device makes a program no test, at the node at fault.
TEST(DifftestWholeInterpreter, FaultsNameTheirNode) {
    struct Case {
        const char* what;
        Fault fault;
    };
    const Case cases[] = {{"overflow", Fault::Value}, {"zero divisor", Fault::Value}, {"index", Fault::Index},
                          {"unwritten local", Fault::Value}, {"endless loop", Fault::Loop}, {"For past its type", Fault::Loop}};
    for (const Case& c : cases) {
        Builder b;
        const int a = b.Variable(Type::Byte, Var::Module, 1, 3), x = b.Variable(Type::Integer, Var::Local);
        const int k = b.Variable(Type::Byte, Var::Local);
        std::unique_ptr<Ex> culprit;
        Block body;
        const std::string what = c.what;
        if (what == "overflow") culprit = b.Op("+", b.Int(32000), b.Int(1000));
        if (what == "zero divisor") culprit = b.Op("Mod", b.Int(3), b.Op("-", b.Int(2), b.Int(2)));
        if (what == "index") culprit = b.At(a, b.Int(4));
        if (what == "unwritten local") culprit = b.Get(x);
        const int node = culprit ? culprit->id : 0;
        if (culprit) body.push_back(b.Show(std::move(culprit)));
        if (what == "endless loop") {
            body.push_back(b.Do(DoForm::DoWhile, b.Op("=", b.Int(1), b.Int(1)), Block()));
        }
        if (what == "For past its type") body.push_back(b.For(k, 250, 255, 1, Block()));
        const int statement = node ? node : body.back()->id;
        const Outcome o = b.Run(std::move(body));
        EXPECT_EQ(o.fault, c.fault) << c.what;
        EXPECT_EQ(o.node, statement) << c.what;
    }
}

// Storage: an alias over a Bit array sees the bits, and a write through it the array; a
// Sub's ByRef parameter reaches the caller's array element; a Static local keeps its
// value from call to call.
TEST(DifftestWholeInterpreter, AliasesReferencesAndStatics) {
    Builder b;
    const int bits = b.Variable(Type::Bit, Var::Module, 0, 16);
    const int low = b.Alias(Type::Byte, bits, 0), high = b.Alias(Type::Nibble, bits, 12);
    const int counts = b.Variable(Type::Integer, Var::Module, 1, 2);
    // Sub Bump(ByRef r As Integer): Static s; s = s + 1; r = r + s
    Program& p = b.p;
    p.procs.emplace_back();
    Proc& bump = p.procs.back();
    bump.name = "Bump";
    Var r;
    r.name = "r";
    r.kind = Var::Param;
    r.byRef = true;
    r.owner = 0;
    p.vars.push_back(r);
    const int rId = static_cast<int>(p.vars.size() - 1);
    Var s;
    s.name = "s";
    s.kind = Var::Static;
    s.owner = 0;
    p.vars.push_back(s);
    const int sId = static_cast<int>(p.vars.size() - 1);
    bump.params.push_back(rId);
    bump.locals.push_back(sId);
    bump.body = Builder::Body(b.Set(b.Get(sId), b.Op("+", b.Get(sId), b.Int(1))), b.Set(b.Get(rId), b.Op("+", b.Get(rId), b.Get(sId))));
    auto call = [&](int index) {
        auto st = b.Stmt(St::Call);
        auto e = b.Node(Ex::Call, Type::Integer);
        e->proc = 0;
        e->args.push_back(b.At(counts, b.Int(index)));
        st->ex.push_back(std::move(e));
        return st;
    };
    Block body = Builder::Body(b.Set(b.At(bits, b.Int(3)), b.Int(1, Type::Bit)), b.Set(b.At(bits, b.Int(13)), b.Int(1, Type::Bit)),
                               b.Show(b.Get(low)), b.Show(b.Get(high)), b.Set(b.Get(low), b.Int(129, Type::Byte)),
                               b.Show(b.At(bits, b.Int(7))), b.Show(b.At(bits, b.Int(3))), call(2), call(2), call(1),
                               b.Show(b.At(counts, b.Int(1))), b.Show(b.At(counts, b.Int(2))));
    p.procs.emplace_back();
    p.procs.back().name = "Main";
    p.procs.back().body = std::move(body);
    const Outcome o = Interpret(p);
    ASSERT_TRUE(o.Valid()) << o.why;
    EXPECT_EQ(o.lines, Lines({"8", "2", "1", "0", "3", "3"}));
}

// A ByVal String passed from a variable is read where it lies on one back end: a call
// that stores another value in that variable makes the program no test, even when the
// call puts the old value back before it ends; one that leaves it alone runs.
TEST(DifftestWholeInterpreter, ByValStringArgumentChangedDuringItsCall) {
    for (const bool touches : {true, false}) {
        Builder b;
        const int g = b.Variable(Type::String);
        Program& p = b.p;
        // Sub Put(ByVal a As String): [g = CStr(7): g = a:] Debug.Print a
        p.procs.emplace_back();
        p.procs.back().name = "Put";
        Var a;
        a.name = "a";
        a.type = Type::String;
        a.kind = Var::Param;
        a.owner = 0;
        p.vars.push_back(a);
        const int aId = static_cast<int>(p.vars.size() - 1);
        p.procs.back().params.push_back(aId);
        Block body;
        if (touches) {
            body.push_back(b.Set(b.Get(g), b.Str(b.Int(7))));
            body.push_back(b.Set(b.Get(g), b.Get(aId)));
        }
        body.push_back(b.Show(b.Get(aId)));
        p.procs.back().body = std::move(body);
        auto call = b.Stmt(St::Call);
        auto e = b.Node(Ex::Call, Type::Integer);
        e->proc = 0;
        e->args.push_back(b.Get(g));
        const int argument = e->args.back()->id;
        call->ex.push_back(std::move(e));
        p.procs.emplace_back();
        p.procs.back().name = "Main";
        p.procs.back().body = Builder::Body(std::move(call));
        const Outcome o = Interpret(p);
        if (touches) {
            EXPECT_EQ(o.fault, Fault::Value);
            EXPECT_EQ(o.node, argument);
        } else {
            ASSERT_TRUE(o.Valid()) << o.why;
            EXPECT_EQ(o.lines, Lines({""}));
        }
    }
}

// PBasic computes on words: a difference below 0 wraps, a Byte keeps the low bits; a FOR
// whose end lies below its start counts down without a STEP.
TEST(DifftestWholeInterpreter, PBasicWords) {
    Builder b(Dialect::PBasic);
    const int w = b.Variable(Type::UInteger), y = b.Variable(Type::Byte), i = b.Variable(Type::Byte);
    Block body = Builder::Body(b.Set(b.Get(w), b.Op("-", b.Int(3, Type::UInteger), b.Int(5, Type::UInteger))), b.Show(b.Get(w)),
                               b.Set(b.Get(y), b.Op("+", b.Get(w), b.Int(300, Type::UInteger))), b.Show(b.Get(y)),
                               b.For(i, 3, 0, 1, Builder::Body(b.Show(b.Get(i)))));
    const Outcome o = b.Run(std::move(body));
    ASSERT_TRUE(o.Valid()) << o.why;
    EXPECT_EQ(o.lines, Lines({"65534", "42", "3", "2", "1", "0"}));
}

// A seed gives one program; every program the generator gives is valid, in both dialects.
TEST(DifftestWholeGenerator, SeedsGiveValidPrograms) {
    for (Dialect dialect : {Dialect::Vandrel, Dialect::PBasic}) {
        const std::string first = Render(Generate(7, Groups::All(), dialect));
        EXPECT_EQ(first, Render(Generate(7, Groups::All(), dialect)));
        EXPECT_NE(first, Render(Generate(8, Groups::All(), dialect)));
        for (uint64_t seed = 1; seed <= 30; seed++) {
            const Program p = Generate(seed, Groups::All(), dialect);
            const Outcome o = Interpret(p);
            EXPECT_TRUE(o.Valid()) << "seed " << seed << ": " << o.why << "\n" << Render(p);
            EXPECT_FALSE(o.lines.empty()) << "seed " << seed;
        }
    }
    // the mends of seed 7700613 once wrapped an expression into a line of 1175 characters
    std::istringstream text(Render(Generate(7700613, Groups::All(), Dialect::Vandrel)));
    for (std::string line; std::getline(text, line);) EXPECT_LE(line.size(), MaxLineLength) << line;
}

// Each row: the dialect, the groups, and what none of the programs may hold.
TEST(DifftestWholeGenerator, GroupsLeftOutAreNotUsed) {
    const struct {
        Dialect dialect;
        const char* groups;
        const char* never;
    } cases[] = {
        {Dialect::Vandrel, "all,-for", R"(\bFor )"},
        {Dialect::Vandrel, "all,-do", R"(\bDo\b|\bWhile\b|\bWend\b)"},
        {Dialect::Vandrel, "all,-select", R"(Select Case)"},
        {Dialect::Vandrel, "all,-goto,-exit", R"(GoTo|Exit For|Exit Do)"},
        {Dialect::Vandrel, "all,-calls,-objects", R"(\bCall\b|Function F)"},
        {Dialect::Vandrel, "all,-static", R"(\bStatic\b)"},
        {Dialect::Vandrel, "all,-strings", R"(\bString\b| & )"},
        {Dialect::Vandrel, "all,-structs,-objects", R"(\bStructure\b|\bClass\b)"},
        {Dialect::Vandrel, "all,-subbyte", R"(\bBit\b|\bNibble\b|\bAlias\b)"},
        {Dialect::Vandrel, "all,-single", R"(\bSingle\b|CSng)"},
        {Dialect::Vandrel, "all,-long", R"(\bLong\b|UnsignedLong)"},
        {Dialect::PBasic, "all,-data", R"(\bDATA\b|\bREAD\b)"},
        {Dialect::PBasic, "all,-calls", R"(\bGOSUB\b|\bRETURN\b)"},
    };
    for (const auto& c : cases) {
        Groups groups;
        std::string bad;
        ASSERT_TRUE(Groups::Parse(c.groups, groups, bad)) << bad;
        for (uint64_t seed = 1; seed <= 4; seed++) {
            const std::string text = Render(Generate(seed, groups, c.dialect));
            EXPECT_FALSE(std::regex_search(text, std::regex(c.never))) << c.groups << ", seed " << seed << ":\n" << text;
        }
    }
}

// The reducer's variants are programs the interpreter runs: reduced while a line stays in
// the output, a program keeps that line and ends much smaller.
TEST(DifftestWholeReducer, VariantsStayPrograms) {
    for (uint64_t seed = 2; seed <= 3; seed++) {
        Program p = Generate(seed, Groups::All(), seed % 3 ? Dialect::Vandrel : Dialect::PBasic);
        const std::string kept = Interpret(p).lines.front();
        const size_t before = Render(p).size();
        bool smaller = true;
        for (int rounds = 0; smaller && rounds < 60; rounds++) {
            smaller = false;
            for (Program& variant : Smaller(p)) {
                const Outcome o = Interpret(variant);
                if (!o.Valid() || std::find(o.lines.begin(), o.lines.end(), kept) == o.lines.end()) continue;
                p = std::move(variant);
                smaller = true;
                break;
            }
        }
        const Outcome o = Interpret(p);
        ASSERT_TRUE(o.Valid()) << seed;
        EXPECT_NE(std::find(o.lines.begin(), o.lines.end(), kept), o.lines.end()) << seed;
        EXPECT_LT(Render(p).size() * 2, before) << seed << ":\n" << Render(p);
    }
}

}  // namespace
