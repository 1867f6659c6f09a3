/*
 * Generates random Basic programs whose output it can work out itself. Generate has a Generator
 * grow expression trees, and a tree is taken only if Evaluate gives it a value, which stays in
 * every node. Writer then prints each item twice, on constants (K) and on variables set at run
 * time (V), while ModelLines builds the lines both halves should print from the stored values.
 * Trees name their operands by index into the program's list, so that list may grow but not be
 * reordered. Shrink makes smaller variants of one item and evaluates them again by the same rules.
 */
#include "testing/difftest/program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "testing/difftest/groups.h"

namespace difftest {
namespace {

// Generator fills its list of types in this order and picks from it by a random index, so another
// order changes the program a seed gives.
constexpr Type AllTypes[] = {Type::Boolean, Type::Byte,  Type::Integer, Type::UInteger,
                             Type::Long,    Type::ULong, Type::Single,  Type::String};

// A name's position is the value of its Group, because Parse fills the flags by position. The
// assert below compares only the counts, so a new group has to go in at the same place here and in
// the enum.
const char* const GroupNames[] = {"byte",  "integer", "uinteger", "long",     "ulong",  "single",
                                  "boolean", "string", "arith",   "division", "logic",  "compare",
                                  "negate", "conv",    "lib",      "flow",    "select",  "calls",   "arrays", "edges",
                                  "subbyte", "untyped"};
static_assert(sizeof(GroupNames) / sizeof(GroupNames[0]) == static_cast<int>(Group::Count));

// A Single the tests can rely on: finite, and far from the ranges where the last bit
// of a library's rounding shows.
bool TameReal(float f) { return std::isfinite(f) && std::fabs(f) < 1e7f && (f == 0 || std::fabs(f) > 1e-3f); }

// --- evaluation -----------------------------------------------------------------------

bool EvalBinary(const std::string& op, const Value& a, const Value& b, Type t, Value& out) {
    // Here t is the type of the operands, not of the result: a comparison gives a Boolean whatever
    // it compares, so it is settled before t is looked at.
    if (IsComparison(op)) {
        out = Integral(Type::Boolean, Holds(op, Order(a, b)));
        return true;
    }
    if (t == Type::Boolean) {
        const bool x = a.i != 0, y = b.i != 0;
        if (op == "And") out = Integral(t, x && y);
        else if (op == "Or") out = Integral(t, x || y);
        else if (op == "Xor") out = Integral(t, x != y);
        else return false;
        return true;
    }
    if (t == Type::String) {
        // A joined text of more than 40 characters is refused, which makes TryMake draw another
        // tree: 30 and 10 characters pass, 30 and 11 do not.
        if (op != "&" || a.s.size() + b.s.size() > 40) return false;
        out = Text(a.s + b.s);
        return true;
    }
    if (t == Type::Single) {
        float r;
        if (op == "+") r = a.f + b.f;
        else if (op == "-") r = a.f - b.f;
        else if (op == "*") r = a.f * b.f;
        else if (op == "/" && b.f != 0) r = a.f / b.f;
        else if (op == "Mod" && b.f != 0) r = std::fmod(a.f, b.f);
        else return false;
        out = Real(r);
        // Overflow and results outside the tame range are refused as well: 4000 * 4000 is 1.6e7,
        // above the limit of 1e7, so that tree is drawn anew.
        return TameReal(r);
    }
    // The sums and products are done unsigned because signed overflow is undefined in C++, while
    // unsigned arithmetic wraps. Integral gets the 64 bits and fits them to t.
    const uint64_t x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
    if (op == "+") out = Integral(t, x + y);
    else if (op == "-") out = Integral(t, x - y);
    else if (op == "*") out = Integral(t, x * y);
    else if (op == "And") out = Integral(t, x & y);
    else if (op == "Or") out = Integral(t, x | y);
    else if (op == "Xor") out = Integral(t, x ^ y);
    else if (op == "\\" || op == "Mod") {
        // a zero divisor and the smallest signed value over -1 are left open
        if (b.i == 0 || (IsSigned(t) && a.i == MinOf(t) && b.i == -1)) return false;
        out = Integral(t, static_cast<uint64_t>(op == "\\" ? a.i / b.i : a.i % b.i));
    } else {
        return false;
    }
    return true;
}

bool EvalUnary(const std::string& op, const Value& a, Type t, Value& out) {
    if (op == "Not") {
        // A Boolean is negated by asking whether it is zero, since ~1 is -2, which is not zero
        // either. The integers have their bits flipped.
        out = t == Type::Boolean ? Integral(t, a.i == 0) : Integral(t, ~static_cast<uint64_t>(a.i));
        return true;
    }
    if (op != "-") return false;
    if (t == Type::Single) {
        out = Real(-a.f);
        return true;
    }
    // Unsigned subtraction lets the smallest signed value pass without overflow: for the Integer
    // -32768 the low 16 bits come out as 0x8000 again, the same value.
    out = Integral(t, 0 - static_cast<uint64_t>(a.i));
    return true;
}

// A Single converted to an integer type: rounded half to even; outside the type's range
// the result is left open.
bool RealToIntegral(float f, Type t, Value& out) {
    const double r = std::nearbyint(f);  // the default rounding: to nearest, ties to even
    // The range is checked after the rounding: for a Byte 255.4 becomes 255 and passes, while
    // 255.5 goes to the even 256 and is refused. The limits are compared as doubles, which hold
    // every 32-bit integer exactly; a float would turn 2147483647 into 2147483648.
    if (r < static_cast<double>(MinOf(t)) || r > static_cast<double>(MaxOf(t))) return false;
    out = Integral(t, static_cast<uint64_t>(static_cast<int64_t>(r)));
    return true;
}

// Converts by the name of the function. EvalCall passes only CSng and the five names of the table,
// for any other name the lookup would throw.
bool Convert(const std::string& name, const Value& a, Value& out) {
    static const std::map<std::string, Type> targets = {
        {"CByte", Type::Byte}, {"CInt", Type::Integer}, {"CuInt", Type::UInteger},
        {"CLng", Type::Long},  {"CuLng", Type::ULong}};
    if (name == "CSng") {
        if (a.type == Type::Single) out = a;
        else out = Real(static_cast<float>(a.i));
        // An integer that passes is held exactly, because a Single has all whole numbers up to
        // 16777216 and the limit is 1e7: the Long 9999999 converts, 10000000 is refused.
        return TameReal(out.f) || out.f == 0;
    }
    const Type t = targets.at(name);
    // This comes before the saturation below, so CByte treats its sources differently: the Single
    // 300 is refused, the Integer 300 gives 255.
    if (a.type == Type::Single) return RealToIntegral(a.f, t, out);
    if (t == Type::Byte) {
        // the conversion saturates: anything outside 0 to 255 gives 255
        out = Integral(t, a.i < 0 || a.i > 255 ? 255 : a.i);
        return true;
    }
    // CuLng of a 16-bit value takes its 16 bits
    if (t == Type::ULong && Width(a.type) == 16) {
        // The Integer -1 has the bits 0xFFFF, so CuLng gives 65535 and not 4294967295, which
        // extending the sign would give.
        out = Integral(t, static_cast<uint16_t>(a.i));
        return true;
    }
    out = Integral(t, static_cast<uint64_t>(a.i));
    return true;
}

// Changes only the ASCII letters, by their distance of 32 ('a' is 97, 'A' is 65), so the locale of
// the machine has no say in the expected text.
std::string UpperOrLower(std::string s, bool upper) {
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

// Works out a library call from the values its arguments already hold, so Evaluate must have been
// through them first. False means an unknown name or a result that is left open, and the caller
// then gives up the whole tree.
bool EvalCall(const Expr& e, Value& out) {
    const std::string& n = e.op;
    const Value& a = e.args[0]->value;
    if (n == "CByte" || n == "CInt" || n == "CuInt" || n == "CLng" || n == "CuLng" || n == "CSng")
        return Convert(n, a, out);
    if (n == "CStr") {
        // The same Format writes the printed values in ModelLines, so a value reads alike whether
        // CStr or the print turns it into text.
        out = Text(Format(a));
        return true;
    }
    if (n == "Abs") {
        if (a.type == Type::Single) out = Real(std::fabs(a.f));
        else if (IsSigned(a.type) && a.i == MinOf(a.type)) return false;
        else out = Integral(a.type, static_cast<uint64_t>(a.i < 0 ? -a.i : a.i));
        return true;
    }
    if (n == "Min" || n == "Max") {
        const Value& b = e.args[1]->value;
        // an equal pair gives the second
        const int c = Order(a, b);
        out = (n == "Min" ? c < 0 : c > 0) ? a : b;
        return true;
    }
    if (n == "Shl" || n == "Shr") {
        // The count must be below the width of the type, which Make sees to when it draws the
        // literal. C++ leaves a shift by the full width of its operand undefined.
        const int count = static_cast<int>(e.args[1]->value.i);
        const uint64_t bits = static_cast<uint64_t>(a.i) & 0xFFFFFFFFu;
        if (n == "Shl") out = Integral(a.type, bits << count);
        else if (IsSigned(a.type)) out = Integral(a.type, static_cast<uint64_t>(a.i >> count));
        else out = Integral(a.type, bits >> count);
        return true;
    }
    if (n == "LoByte") {
        out = Integral(Type::Byte, static_cast<uint64_t>(a.i));
        return true;
    }
    if (n == "HiByte") {
        const uint64_t bits = static_cast<uint64_t>(a.i);
        // Brings the top byte down to the lowest place: a 16-bit 0x1234 moves by 8 and gives 0x12,
        // a 32-bit value moves by 24. A negative value has sign bits above its width, and fitting
        // the result to a Byte has to drop them.
        out = Integral(Type::Byte, Width(a.type) == 8 ? 0 : bits >> (Width(a.type) - 8));
        return true;
    }
    if (n == "Len") {
        out = Integral(Type::Integer, a.s.size());
        return true;
    }
    if (n == "UCase" || n == "LCase") {
        out = Text(UpperOrLower(a.s, n == "UCase"));
        return true;
    }
    if (n == "Left" || n == "Right") {
        // The count is capped at the length, so that the start for Right cannot fall below zero:
        // Right("ab", 5) starts at 2 - 2 = 0 and gives the whole text.
        const size_t count = std::min<size_t>(static_cast<size_t>(e.args[1]->value.i), a.s.size());
        out = Text(n == "Left" ? a.s.substr(0, count) : a.s.substr(a.s.size() - count));
        return true;
    }
    if (n == "Mid") {
        const size_t start = static_cast<size_t>(e.args[1]->value.i);
        const size_t count = static_cast<size_t>(e.args[2]->value.i);
        // Positions count from 1, and a start past the end gives an empty text. The check comes
        // first because substr throws when its start lies beyond the end. A count that is too
        // large just stops there: Mid("abc", 2, 5) is "bc".
        out = Text(start >= 1 && start <= a.s.size() ? a.s.substr(start - 1, count) : "");
        return true;
    }
    return false;
}

// --- untyped integers -------------------------------------------------------------------
// A literal is the value written; every operation gives a Long. A division, a remainder,
// a comparison (Min, Max) and a shift to the right take the signs: unsigned only between
// literals that are not negative, as a Long otherwise (a value computed is a Long, so a
// variable in its place gives the same).

int64_t Long32(uint64_t bits) { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }

// The number is not narrowed although the type says Long: a literal such as 4294967295 keeps the
// value as written, and Compared and Shr depend on telling it from -1.
Value UntypedValue(int64_t v) {
    Value x;
    x.type = Type::Long;
    x.i = v;
    return x;
}

// Two operands as they compare and divide: as written between literals that are not
// negative, else as the Longs they are.
std::pair<int64_t, int64_t> Compared(const Expr& a, const Expr& b) {
    if (a.kind == Expr::Literal && b.kind == Expr::Literal && a.value.i >= 0 && b.value.i >= 0)
        return {a.value.i, b.value.i};
    return {Long32(static_cast<uint64_t>(a.value.i)), Long32(static_cast<uint64_t>(b.value.i))};
}

bool EvalUntypedBinary(const std::string& op, const Expr& l, const Expr& r, int64_t& out) {
    const int64_t a = l.value.i, b = r.value.i;
    const uint64_t x = static_cast<uint64_t>(a), y = static_cast<uint64_t>(b);
    // For these six operators the low 32 bits of the result depend only on the low 32 bits of the
    // operands, so 4294967295 and -1 give the same and need no telling apart. Division does, and
    // goes through Compared.
    if (op == "+") out = Long32(x + y);
    else if (op == "-") out = Long32(x - y);
    else if (op == "*") out = Long32(x * y);
    else if (op == "And") out = Long32(x & y);
    else if (op == "Or") out = Long32(x | y);
    else if (op == "Xor") out = Long32(x ^ y);
    else if (op == "\\" || op == "Mod") {
        const auto [p, q] = Compared(l, r);
        // a zero divisor and the smallest Long over -1 are left open
        if (q == 0 || (p == INT32_MIN && q == -1)) return false;
        out = Long32(static_cast<uint64_t>(op == "\\" ? p / q : p % q));
    } else {
        return false;
    }
    return true;
}

bool EvalUntypedCall(const Expr& e, int64_t& out) {
    const std::string& n = e.op;
    const int64_t a = e.args[0]->value.i;
    if (n == "Shl" || n == "Shr") {
        // The count can be a Byte operand of up to 255, more than a C++ shift takes, so from 32 on
        // the answer is given without shifting: 0 for Shl, and for Shr 0 or -1 after the sign of
        // the value.
        const int64_t count = e.args[1]->value.i;
        if (n == "Shl") out = count >= 32 ? 0 : Long32(static_cast<uint64_t>(a) << count);
        // a literal above the largest Long shifts unsigned, any other value as a Long
        else if (a >= 0) out = count >= 32 ? 0 : Long32(static_cast<uint64_t>(a) >> count);
        else out = count >= 32 ? -1 : (a >> count);
        return true;
    }
    if (n == "Abs") {
        // The smallest Long wraps to itself: its absolute value 2147483648 does not fit and Long32
        // turns it back into -2147483648. The 64-bit negation before that cannot overflow.
        out = Long32(static_cast<uint64_t>(a < 0 ? -a : a));
        return true;
    }
    if (n == "Min" || n == "Max") {
        const Expr& l = *e.args[0];
        const Expr& r = *e.args[1];
        const auto [p, q] = Compared(l, r);
        out = Long32(static_cast<uint64_t>(n == "Min" ? std::min(p, q) : std::max(p, q)));
        return true;
    }
    if (n == "IIf") {
        // Only the chosen branch gives the value, but Evaluate has been through both, so a branch
        // left open refuses the tree even when the condition does not choose it.
        out = Long32(static_cast<uint64_t>(e.args[e.args[0]->value.i ? 1 : 2]->value.i));
        return true;
    }
    return false;
}

// An untyped node's value from its children's.
bool EvalUntyped(Expr& e) {
    int64_t v;
    switch (e.kind) {
    // A literal keeps its value as written, possibly above the largest Long. The other kinds come
    // out of the cases below already narrowed to a Long.
    case Expr::Literal: e.value = e.literal; return true;
    case Expr::Unary: {
        const uint64_t x = static_cast<uint64_t>(e.args[0]->value.i);
        v = Long32(e.op == "Not" ? ~x : 0 - x);
        break;
    }
    case Expr::Binary:
        if (!EvalUntypedBinary(e.op, *e.args[0], *e.args[1], v)) return false;
        break;
    case Expr::Call:
        if (!EvalUntypedCall(e, v)) return false;
        break;
    default: return false;
    }
    e.value = UntypedValue(v);
    return true;
}

// The node's value from its children's; false where the language leaves it open.
bool Evaluate(Expr& e, const std::vector<Operand>& operands) {
    // Children come first, and one that is left open refuses the whole tree, since the values
    // above would rest on it. The values stay in the nodes, where SelectLabels, ModelLines and
    // Shrink read them.
    for (auto& arg : e.args)
        if (!Evaluate(*arg, operands)) return false;
    // Untyped nodes share their kinds with typed ones, so the flag has to be asked before the
    // switch. The shift counts and IIf conditions inside untyped trees do not carry the flag and
    // are evaluated as typed nodes.
    if (e.untyped) return EvalUntyped(e);
    switch (e.kind) {
    case Expr::Untyped:
        // Here an untyped tree meets a typed one: the number the child came to is fitted to the
        // type of the operand beside it.
        e.value = Integral(e.type, static_cast<uint64_t>(e.args[0]->value.i));
        return true;
    case Expr::Leaf: e.value = operands[e.operand].value; return true;
    case Expr::Literal: e.value = e.literal; return true;
    case Expr::Unary: return EvalUnary(e.op, e.args[0]->value, e.type, e.value);
    // The type of the operands goes in, because the node's own type is Boolean for a comparison.
    case Expr::Binary: return EvalBinary(e.op, e.args[0]->value, e.args[1]->value, e.args[0]->type, e.value);
    case Expr::Call: return EvalCall(e, e.value);
    }
    return false;
}

// A literal, or an untyped expression in a typed one: it has the type of the operand
// beside it, so it never stands alone nor beside another of its kind.
bool TakesSiblingsType(const Expr& e) { return e.kind == Expr::Literal || e.kind == Expr::Untyped; }

// --- generation -----------------------------------------------------------------------

class Generator {
public:
    // With `untyped`, the items hold untyped integers: whole expressions, and in place of
    // literals.
    Generator(uint64_t seed, const Groups& groups, Program& program, bool untyped = false)
        : rng_(seed), groups_(groups), program_(program), untyped_(untyped) {
        // With no value type on, the list stays empty and MakeItem must not be called, as OneOf
        // would read from an empty vector. Generate checks this before it makes items.
        for (Type t : AllTypes)
            if (groups.HasType(t)) types_.push_back(t);
    }

    Item MakeItem(int id);

private:
    // A plain remainder rather than a library distribution: the standard fixes the numbers of
    // mt19937_64 but not those of the distributions, so a seed gives the same draws with any
    // standard library. For n of 0 nothing is drawn.
    uint64_t Pick(uint64_t n) { return n ? rng_() % n : 0; }
    bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }
    template <typename T>
    const T& OneOf(const std::vector<T>& list) { return list[Pick(list.size())]; }

    Value RandomValue(Type t, bool small);
    // Gives an index and not a reference, because the list of operands grows while trees are being
    // built and a vector moves its elements when it grows.
    int OperandOf(Type t);
    std::unique_ptr<Expr> Leaf(Type t, bool literal);
    std::unique_ptr<Expr> Make(Type t, int depth, bool literal);
    std::unique_ptr<Expr> TryMake(Type t, int depth);
    std::unique_ptr<Expr> Node(Expr::Kind kind, Type t, const std::string& op);
    std::unique_ptr<Expr> MakeUntyped(int depth);
    std::unique_ptr<Expr> TryMakeUntyped(int depth);
    int64_t UntypedLiteral();
    std::vector<Type> NumericTypes() const;
    void SelectLabels(Item& item);
    void FitTextLoop(Item& item);

    // The order of the draws is part of what a seed means: one draw added, dropped or moved
    // changes what is generated after it.
    std::mt19937_64 rng_;
    // The groups and the program are held by reference, so both must outlive the generator. Two
    // generators may fill the same program one after the other and then share its operands.
    const Groups& groups_;
    Program& program_;
    std::vector<Type> types_;
    const bool untyped_;
    // The characters that the joined texts of String loops keep until the program ends.
    size_t loopText_ = 0;
};

Value Generator::RandomValue(Type t, bool small) {
    // Only the five integer types have a list. Boolean, String and Single must return before the
    // lookup further down, which would throw for them.
    static const std::map<Type, std::vector<int64_t>> edges = {
        {Type::Byte, {0, 1, 2, 3, 7, 100, 127, 128, 200, 254, 255}},
        {Type::Integer, {0, 1, -1, 2, -2, 100, -300, 255, 256, 32767, -32768, -32767, 1000, -4473}},
        {Type::UInteger, {0, 1, 2, 255, 256, 1000, 32767, 32768, 60000, 65535}},
        {Type::Long, {0, 1, -1, 100000, -100000, INT32_MAX, INT32_MIN, 65536, -65536, 544720976}},
        {Type::ULong, {0, 1, 255, 65535, 65536, 2147483648ll, 4000000000ll, 4294967295ll}}};
    if (t == Type::Boolean) return Integral(t, Pick(2));
    if (t == Type::String) {
        static const char letters[] = "abcqzABQZ 09";
        std::string s;
        // The size of the array counts its closing zero byte, hence the 1 taken off. The lengths
        // run from 0 to 2 for a small text and from 0 to 6 otherwise, so empty texts do come up.
        for (uint64_t n = Pick(small ? 3 : 7); n > 0; n--) s += letters[Pick(sizeof letters - 1)];
        return Text(s);
    }
    if (t == Type::Single) {
        // Pick gives 0 to 32, so these are the quarters from -4 to 4, which a Single holds
        // exactly.
        if (small) return Real(static_cast<float>(static_cast<int64_t>(Pick(33)) - 16) / 4.0f);
        // Whole numbers from -400000 to 400000, or the same count of eighths, up to 50000 either
        // way. A Single holds both exactly, so the value carries no rounding error of its own.
        const int64_t eighths = static_cast<int64_t>(Pick(800001)) - 400000;
        return Real(static_cast<float>(eighths) / (Chance(50) ? 8.0f : 1.0f));
    }
    if (small) {
        // The bounds are cut to the type: a Byte draws from 0 to 20, an Integer from -20 to 20.
        const int64_t low = std::max<int64_t>(MinOf(t), -20), high = std::min<int64_t>(MaxOf(t), 20);
        return Integral(t, static_cast<uint64_t>(low + static_cast<int64_t>(Pick(static_cast<uint64_t>(high - low + 1)))));
    }
    // The list is copied because the extremes may be taken out of it next. An unsigned type keeps
    // its 0 there even without the edges group, as only a signed type loses its smallest value.
    std::vector<int64_t> list = edges.at(t);
    if (!groups_.Has(Group::Edges))
        std::erase_if(list, [&](int64_t x) { return x == MaxOf(t) || (IsSigned(t) && x == MinOf(t)); });
    if (Chance(40)) return Integral(t, static_cast<uint64_t>(OneOf(list)));
    return Integral(t, rng_());
}

// An operand of the type: mostly one already declared, so that items share them.
int Generator::OperandOf(Type t) {
    std::vector<int> same;
    for (const Operand& o : program_.operands)
        if (o.type == t) same.push_back(static_cast<int>(&o - program_.operands.data()));
    // A type gets at most four operands from here, after that one of the existing ones is picked.
    // With one to three there, an existing one is taken in 70 draws of 100.
    if (same.size() >= 4 || (!same.empty() && Chance(70))) return OneOf(same);
    // The last field counts within the type and becomes part of the names, as in kI0 and vI0. It
    // must differ between operands of one type, or two declarations would have the same name.
    Operand o{t, RandomValue(t, false), static_cast<int>(same.size())};
    program_.operands.push_back(o);
    return static_cast<int>(program_.operands.size() - 1);
}

std::unique_ptr<Expr> Generator::Node(Expr::Kind kind, Type t, const std::string& op) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->type = t;
    e->op = op;
    return e;
}

std::unique_ptr<Expr> Generator::Leaf(Type t, bool literal) {
    // An untyped expression takes the type of the operand beside it, as a literal does.
    if (untyped_ && literal && IsIntegral(t) && Chance(40)) {
        // The outer node has the type of the operand beside it, while the tree under it works in
        // Longs. Evaluate fits the one to the other.
        auto e = Node(Expr::Untyped, t, "");
        e->args.push_back(MakeUntyped(2));
        return e;
    }
    // Booleans and texts have no literal form here, so their leaves are operands.
    if (literal && t != Type::Boolean && t != Type::String && Chance(30)) {
        auto e = Node(Expr::Literal, t, "");
        e->literal = RandomValue(t, Chance(70));
        // the literal takes the value the other operand's type gives it
        if (e->literal.type == Type::Long && e->literal.i == INT32_MIN) e->literal.i++;
        return e;
    }
    auto e = Node(Expr::Leaf, t, "");
    e->operand = OperandOf(t);
    return e;
}

// A number as written: small ones, the edges of the types, and any 32-bit value, signed
// or unsigned.
int64_t Generator::UntypedLiteral() {
    static const std::vector<int64_t> edges = {0,     1,          -1,          255,        256,
                                               -256,  65535,      65536,       -65536,     INT32_MAX,
                                               INT32_MIN, 2147483648ll, 3000000000ll, 4294967295ll};
    if (Chance(40)) return static_cast<int64_t>(Pick(41)) - 20;
    if (Chance(40)) return OneOf(edges);
    const uint32_t bits = static_cast<uint32_t>(rng_());
    // The same 32 bits stand for one of two numbers: 0xFFFFFFFF is either -1 or 4294967295. All
    // literals from here lie between the smallest Long and the largest ULong.
    return Chance(50) ? static_cast<int32_t>(bits) : static_cast<int64_t>(bits);
}

// An expression of untyped integers; its shift counts and IIf conditions may be
// operands, so that it is computed on the variables' side.
std::unique_ptr<Expr> Generator::MakeUntyped(int depth) {
    // The flag is what sends a node to EvalUntyped. The shift counts and conditions further down
    // are made with the plain Node, so they stay typed and their operands are looked up as usual.
    auto node = [&](Expr::Kind kind, const std::string& op) {
        auto e = Node(kind, Type::Long, op);
        e->untyped = true;
        return e;
    };
    // Depth 0 gives a literal without fail, which ends the recursion and makes a call with 0 a
    // sure way out.
    if (depth == 0 || Chance(25)) {
        auto e = node(Expr::Literal, "");
        e->literal = UntypedValue(UntypedLiteral());
        return e;
    }
    // The choices are functions, so only the one picked builds its subtree. Building them all
    // would spend random draws and declare operands for trees that are thrown away.
    std::vector<std::function<std::unique_ptr<Expr>()>> choices;
    auto binary = [&](const std::string& op) {
        auto e = node(Expr::Binary, op);
        e->args.push_back(MakeUntyped(depth - 1));
        e->args.push_back(MakeUntyped(depth - 1));
        return e;
    };
    auto call = [&](const std::string& name, int arguments) {
        auto e = node(Expr::Call, name);
        for (int n = 0; n < arguments; n++) e->args.push_back(MakeUntyped(depth - 1));
        return e;
    };
    if (groups_.Has(Group::Arith))
        for (const char* op : {"+", "-", "*"}) choices.push_back([=] { return binary(op); });
    if (groups_.Has(Group::Division))
        for (const char* op : {"\\", "Mod"}) choices.push_back([=] { return binary(op); });
    if (groups_.Has(Group::Logic))
        for (const char* op : {"And", "Or", "Xor"}) choices.push_back([=] { return binary(op); });
    // Not belongs to the logic group and the minus to negate, so each of the two is checked
    // against its own.
    for (const char* op : {"Not", "-"}) {
        if (!groups_.Has(std::string(op) == "-" ? Group::Negate : Group::Logic)) continue;
        choices.push_back([=, this] {
            auto e = node(Expr::Unary, op);
            e->args.push_back(MakeUntyped(depth - 1));
            return e;
        });
    }
    if (groups_.Has(Group::Lib)) {
        choices.push_back([=] { return call("Abs", 1); });
        for (const char* name : {"Min", "Max"}) choices.push_back([=] { return call(name, 2); });
        for (const char* name : {"Shl", "Shr"})
            choices.push_back([=, this] {
                // This adds only the value to be shifted. The count follows as a typed node,
                // either a Byte operand or an Integer literal.
                auto e = call(name, 1);
                if (groups_.HasType(Type::Byte) && Chance(50)) {
                    e->args.push_back(Node(Expr::Leaf, Type::Byte, ""));
                    e->args.back()->operand = OperandOf(Type::Byte);
                } else {
                    auto count = Node(Expr::Literal, Type::Integer, "");
                    // The counts run from 0 to 35, on purpose past the 32 bits of a Long, where
                    // the result is 0 or -1.
                    count->literal = Integral(Type::Integer, Pick(36));
                    e->args.push_back(std::move(count));
                }
                return e;
            });
        if (groups_.HasType(Type::Boolean))
            choices.push_back([=, this] {
                auto e = node(Expr::Call, "IIf");
                e->args.push_back(Node(Expr::Leaf, Type::Boolean, ""));
                e->args.back()->operand = OperandOf(Type::Boolean);
                e->args.push_back(MakeUntyped(depth - 1));
                e->args.push_back(MakeUntyped(depth - 1));
                return e;
            });
    }
    if (choices.empty()) return MakeUntyped(0);
    // The functions reach this call's depth and helpers by reference, so the one picked has to run
    // before the return and none may be kept.
    return OneOf(choices)();
}

// An untyped expression whose value the language defines: a few tries, then a literal.
std::unique_ptr<Expr> Generator::TryMakeUntyped(int depth) {
    for (int attempt = 0; attempt < 20; attempt++) {
        // Operands that a refused tree declared stay in the program's list. That costs nothing in
        // the output, as Writer declares only the operands that items use.
        std::unique_ptr<Expr> e = MakeUntyped(depth);
        if (Evaluate(*e, program_.operands)) return e;
    }
    std::unique_ptr<Expr> e = MakeUntyped(0);
    // A single literal cannot be refused. The call is needed all the same, because it fills in the
    // value that ModelLines prints.
    Evaluate(*e, program_.operands);
    return e;
}

std::vector<Type> Generator::NumericTypes() const {
    std::vector<Type> list;
    for (Type t : types_)
        if (IsNumeric(t)) list.push_back(t);
    return list;
}

// One node of type t; its subtrees at most `depth` deep. A literal is allowed only where
// a sibling holds an operand, so no part of an expression is an untyped constant alone.
std::unique_ptr<Expr> Generator::Make(Type t, int depth, bool literal) {
    if (depth == 0 || Chance(15)) return Leaf(t, literal);
    // Groups and types decide what goes into the list, and each entry is equally likely, so the
    // number of entries a feature adds is its weight.
    std::vector<std::function<std::unique_ptr<Expr>()>> choices;
    auto binary = [&](const std::string& op, Type operands, Type result) {
        auto e = Node(Expr::Binary, result, op);
        e->args.push_back(Make(operands, depth - 1, true));
        // The second operand may be a literal only if the first is not one. The two change places
        // afterwards, so a literal can end up on either side, as in (5 - vI0).
        e->args.push_back(Make(operands, depth - 1, !TakesSiblingsType(*e->args[0])));
        if (Chance(50)) std::swap(e->args[0], e->args[1]);
        return e;
    };
    auto call = [&](const std::string& name, Type arg, Type result) {
        auto e = Node(Expr::Call, result, name);
        e->args.push_back(Make(arg, depth - 1, false));
        return e;
    };
    // Such arguments stay literals in both halves of the output, so K and V differ in the first
    // argument of the call only.
    auto literalArg = [&](Expr& e, int64_t value) {
        auto l = Node(Expr::Literal, Type::Integer, "");
        l->literal = Integral(Type::Integer, static_cast<uint64_t>(value));
        e.args.push_back(std::move(l));
    };
    const std::vector<Type> numeric = NumericTypes();
    if (IsNumeric(t)) {
        if (groups_.Has(Group::Arith)) {
            for (const char* op : {"+", "-", "*"})
                choices.push_back([=, this] { return binary(op, t, t); });
            if (t == Type::Single) choices.push_back([=, this] { return binary("/", t, t); });
        }
        if (groups_.Has(Group::Division)) {
            if (t != Type::Single) choices.push_back([=, this] { return binary("\\", t, t); });
            choices.push_back([=, this] { return binary("Mod", t, t); });
        }
        if (groups_.Has(Group::Logic) && t != Type::Single) {
            for (const char* op : {"And", "Or", "Xor"})
                choices.push_back([=, this] { return binary(op, t, t); });
            choices.push_back([=, this] {
                auto e = Node(Expr::Unary, t, "Not");
                e->args.push_back(Make(t, depth - 1, false));
                return e;
            });
        }
        if (groups_.Has(Group::Negate))
            choices.push_back([=, this] {
                auto e = Node(Expr::Unary, t, "-");
                e->args.push_back(Make(t, depth - 1, false));
                return e;
            });
        if (groups_.Has(Group::Conv)) {
            static const std::map<Type, const char*> names = {
                {Type::Byte, "CByte"}, {Type::Integer, "CInt"}, {Type::UInteger, "CuInt"},
                {Type::Long, "CLng"},  {Type::ULong, "CuLng"},  {Type::Single, "CSng"}};
            // One entry for each source type that is on, t itself included, so an Integer may also
            // go through CInt.
            for (Type from : numeric)
                choices.push_back([=, this] { return call(names.at(t), from, t); });
        }
        if (groups_.Has(Group::Lib)) {
            choices.push_back([=, this] { return call("Abs", t, t); });
            for (const char* name : {"Min", "Max"})
                choices.push_back([=, this] {
                    auto e = call(name, t, t);
                    // The second argument may be a literal because the first, made without that
                    // leave, is not one and gives it its type.
                    e->args.push_back(Make(t, depth - 1, true));
                    return e;
                });
            if (IsIntegral(t))
                for (const char* name : {"Shl", "Shr"})
                    choices.push_back([=, this] {
                        auto e = call(name, t, t);
                        // The counts stay below the width, 0 to 7 for a Byte and 0 to 31 for a
                        // Long, as EvalCall requires.
                        literalArg(*e, static_cast<int64_t>(Pick(static_cast<uint64_t>(Width(t)))));
                        return e;
                    });
            if (t == Type::Byte)
                for (Type from : numeric)
                    if (IsIntegral(from))
                        for (const char* name : {"LoByte", "HiByte"})
                            choices.push_back([=, this] { return call(name, from, t); });
            if (t == Type::Integer && groups_.HasType(Type::String))
                choices.push_back([=, this] { return call("Len", Type::String, t); });
        }
    } else if (t == Type::Boolean) {
        if (groups_.Has(Group::Compare)) {
            // Texts are compared only when their group is on, otherwise a Boolean item would bring
            // in String operands nobody asked for.
            std::vector<Type> compared = numeric;
            if (groups_.HasType(Type::String)) compared.push_back(Type::String);
            for (Type from : compared)
                for (const char* op : {"=", "<>", "<", ">", "<=", ">="})
                    choices.push_back([=, this] { return binary(op, from, t); });
            // Two Booleans are compared for equality only; the ordering operators are left to
            // numbers and texts.
            for (const char* op : {"=", "<>"})
                choices.push_back([=, this] { return binary(op, t, t); });
        }
        if (groups_.Has(Group::Logic)) {
            for (const char* op : {"And", "Or", "Xor"})
                choices.push_back([=, this] { return binary(op, t, t); });
            choices.push_back([=, this] {
                auto e = Node(Expr::Unary, t, "Not");
                e->args.push_back(Make(t, depth - 1, false));
                return e;
            });
        }
    } else if (t == Type::String) {
        // Joining depends on no group, so a String has at least this choice.
        choices.push_back([=, this] { return binary("&", t, t); });
        if (groups_.Has(Group::Lib)) {
            for (const char* name : {"UCase", "LCase"})
                choices.push_back([=, this] { return call(name, t, t); });
            for (const char* name : {"Left", "Right"})
                choices.push_back([=, this] {
                    auto e = call(name, t, t);
                    // Operand texts have up to 6 characters and the count is 0 to 5, so both an
                    // empty part and the whole text can come up.
                    literalArg(*e, static_cast<int64_t>(Pick(6)));
                    return e;
                });
            choices.push_back([=, this] {
                auto e = call("Mid", t, t);
                // The start is 1 to 5 and the length 0 to 4. With a short text the start may lie
                // past its end, where Mid gives an empty text.
                literalArg(*e, static_cast<int64_t>(1 + Pick(5)));
                literalArg(*e, static_cast<int64_t>(Pick(5)));
                return e;
            });
        }
        // Single is left out here, as it also is when MakeItem decides whether to print through
        // CStr.
        if (groups_.Has(Group::Conv))
            for (Type from : types_)
                if (IsIntegral(from) || from == Type::Boolean)
                    choices.push_back([=, this] { return call("CStr", from, t); });
    }
    if (choices.empty()) return Leaf(t, literal);
    return OneOf(choices)();
}

// An expression whose value the language defines: a few tries, then an operand alone.
std::unique_ptr<Expr> Generator::TryMake(Type t, int depth) {
    for (int attempt = 0; attempt < 20; attempt++) {
        std::unique_ptr<Expr> e = Make(t, depth, false);
        if (Evaluate(*e, program_.operands)) return e;
    }
    std::unique_ptr<Expr> e = Leaf(t, false);
    // An operand alone cannot be refused, as its value is just read from the list, so the tree
    // returned has one in every case.
    Evaluate(*e, program_.operands);
    return e;
}

// Three cases around the selector's value: Is <, a range, a list.
void Generator::SelectLabels(Item& item) {
    // Reads the value of the expression, so it may only run once TryMake has evaluated it.
    const Type t = item.expr->type;
    const int64_t v = item.expr->value.i;
    auto near = [&] {
        // In 60 draws of 100 the label is at most 3 away from the selector's value, so that the
        // borders of the cases are met often; otherwise it is any value of the type.
        const int64_t x = Chance(60) ? v + static_cast<int64_t>(Pick(7)) - 3 : RandomValue(t, false).i;
        // For a signed type the lowest label is one above the smallest value, -32767 for an
        // Integer.
        return std::clamp(x, IsSigned(t) ? MinOf(t) + 1 : MinOf(t), MaxOf(t));
    };
    int64_t a = near(), b = near();
    // The range must run from low to high, or it would match nothing.
    if (a > b) std::swap(a, b);
    // Statements and ModelLines read these by position: 0 is the bound of Is <, 1 and 2 are the
    // range, 3 and 4 the list. Braces evaluate from left to right, so the draws keep a fixed
    // order.
    item.labels = {near(), a, b, near(), near()};
}

Item Generator::MakeItem(int id) {
    Item item;
    item.id = id;
    // An untyped expression printed whole.
    if (untyped_ && Chance(40)) {
        item.expr = TryMakeUntyped(1 + static_cast<int>(Pick(3)));
        item.viaCStr = Chance(50);
        return item;
    }
    const Type t = OneOf(types_);
    item.expr = TryMake(t, 1 + static_cast<int>(Pick(3)));
    std::vector<Form> forms = {Form::Print};
    if (groups_.Has(Group::Flow)) {
        if (t == Type::Boolean) forms.push_back(Form::If);
        // The loop gathers the value with & for a text and with + or Xor for an integer, so an
        // integer needs one of those two groups. A Single or a Boolean gets no loop.
        if (t == Type::String ||
            (IsIntegral(t) && (groups_.Has(Group::Arith) || groups_.Has(Group::Logic))))
            forms.push_back(Form::Loop);
    }
    if (groups_.Has(Group::Select) && IsIntegral(t)) forms.push_back(Form::Select);
    if (groups_.Has(Group::Calls)) {
        forms.push_back(Form::Function);
        forms.push_back(Form::SubByRef);
    }
    if (groups_.Has(Group::Arrays)) forms.push_back(Form::Array);
    item.form = OneOf(forms);
    item.viaCStr = t != Type::String && t != Type::Single && Chance(50);
    if (item.form == Form::Select) SelectLabels(item);
    if (item.form == Form::Loop) {
        item.loopCount = 1 + static_cast<int>(Pick(4));
        // Without arith only Xor is left, and logic is then on, or the loop would not have been
        // offered. With both on it is an even chance, with arith alone it is +.
        item.loopXor = !groups_.Has(Group::Arith) || (groups_.Has(Group::Logic) && Chance(50));
        item.doLoop = Chance(50);
        FitTextLoop(item);
    }
    // Drawn for whatever form the item has. Procedures takes them round again for more than six
    // parameters, so the seventh is passed like the first.
    for (int i = 0; i < 6; i++) item.byRef.push_back(Chance(50));
    return item;
}

// A joined text lives in the heap until the program ends, on both sides: all of them must
// fit a native heap of 512 bytes with room to spare, or the native side would print an
// empty text for a shortage the other side does not have. A loop that does not fit runs
// fewer times, or becomes a plain print.
void Generator::FitTextLoop(Item& item) {
    constexpr size_t Budget = 160;
    // The length counts twice because K and V each build the text. With 150 used and 3 characters,
    // three turns would reach 168 and two 162, both above 160; one turn reaches 156 and fits.
    const size_t length = item.expr->value.s.size();
    if (item.expr->type != Type::String || !length) return;
    while (item.loopCount > 0 && loopText_ + 2 * length * item.loopCount > Budget) item.loopCount--;
    if (!item.loopCount) {
        item.form = Form::Print;
        return;
    }
    loopText_ += 2 * length * item.loopCount;
}

// --- rendering ------------------------------------------------------------------------

const char* TypeLetter(Type t) {
    // Indexed by the value of Type, so the order must be that of the enum. The letters end up in
    // names such as kI0, vI0 and arI and have to differ from each other.
    static const char* letters[] = {"O", "B", "I", "U", "L", "W", "F", "S"};
    return letters[static_cast<int>(t)];
}

using LeafText = std::function<std::string(const Expr&)>;

// The caller's function names the operands, so one tree can be written on constants, variables,
// array elements or parameters.
std::string ExprText(const Expr& e, const LeafText& leaf) {
    switch (e.kind) {
    case Expr::Leaf: return leaf(e);
    case Expr::Literal: return ValueText(e.literal);
    case Expr::Untyped: return ExprText(*e.args[0], leaf);
    case Expr::Unary: return "(" + e.op + (e.op == "Not" ? " " : "") + ExprText(*e.args[0], leaf) + ")";
    case Expr::Binary:
        // Every operation has its own parentheses, so the text groups as the tree does and the
        // precedence rules of the language play no part.
        return "(" + ExprText(*e.args[0], leaf) + " " + e.op + " " + ExprText(*e.args[1], leaf) + ")";
    case Expr::Call: {
        std::string text = e.op + "(";
        for (size_t i = 0; i < e.args.size(); i++)
            text += (i ? ", " : "") + ExprText(*e.args[i], leaf);
        return text + ")";
    }
    }
    return "";
}

// The constant and the variable of an operand differ only in their first letter: kI0 and vI0 hold
// the same value.
std::string ConstName(const Program& p, int operand) {
    const Operand& o = p.operands[operand];
    return std::string("k") + TypeLetter(o.type) + std::to_string(o.index);
}

std::string VarName(const Program& p, int operand) {
    const Operand& o = p.operands[operand];
    return std::string("v") + TypeLetter(o.type) + std::to_string(o.index);
}

// The operands an expression names, each once, in the order they appear.
void UsedOperands(const Expr& e, std::vector<int>& used) {
    // The order of first appearance matters: Procedures lists the parameters in it and Statements
    // the arguments, so both must collect from the same tree in this way. The list may already
    // hold operands of other items.
    if (e.kind == Expr::Leaf && std::find(used.begin(), used.end(), e.operand) == used.end())
        used.push_back(e.operand);
    for (const auto& arg : e.args) UsedOperands(*arg, used);
}

// The text of an item's print: "K3 " and the value.
std::string PrintLine(const Item& item, char side, const std::string& value) {
    const std::string shown = item.viaCStr ? "CStr(" + value + ")" : value;
    return "Debug.Print \"" + std::string(1, side) + std::to_string(item.id) + " \"; " + shown;
}

std::string Label(const Item& item, char side, const std::string& what) {
    // The word is part of the printed string, since an If or Select item shows which branch ran
    // and not a value: item 3 prints "K3 then".
    return "Debug.Print \"" + std::string(1, side) + std::to_string(item.id) + " " + what + "\"";
}

// Walks the items once and gathers three streams, because the statements, procedures and local
// variables of an item belong in different places. Text joins them at the end. The streams are not
// emptied, so a Writer serves for one text.
class Writer {
public:
    explicit Writer(const Program& p) : p_(p) {}
    std::string Text(const std::vector<std::string>& expected);

private:
    void Statements(const Item& item, char side, const LeafText& leaf);
    void Procedures(const Item& item);
    void SubByteStatements(const Item& item);
    std::string Local(const Item& item, const std::string& role, char side) const {
        // Adding 32 makes the letter small, so the halves have variables of their own: t3k and t3v
        // for item 3.
        return role + std::to_string(item.id) + static_cast<char>(side + 32);
    }
    void Line(int indent, const std::string& text) { main_ << std::string(indent * 4, ' ') << text << "\n"; }

    const Program& p_;
    std::ostringstream main_, procs_, locals_;
};

void Writer::Statements(const Item& item, char side, const LeafText& leaf) {
    const std::string e = ExprText(*item.expr, leaf);
    switch (item.form) {
    case Form::If:
        Line(1, "If " + e + " Then");
        Line(2, Label(item, side, "then"));
        Line(1, "Else");
        Line(2, Label(item, side, "else"));
        Line(1, "End If");
        return;
    case Form::Select:
        Line(1, "Select Case " + e);
        // The labels are written as values of the selector's type.
        Line(1, "Case Is < " + ValueText(Integral(item.expr->type, static_cast<uint64_t>(item.labels[0]))));
        Line(2, Label(item, side, "case0"));
        Line(1, "Case " + ValueText(Integral(item.expr->type, static_cast<uint64_t>(item.labels[1]))) + " To " +
                    ValueText(Integral(item.expr->type, static_cast<uint64_t>(item.labels[2]))));
        Line(2, Label(item, side, "case1"));
        Line(1, "Case " + ValueText(Integral(item.expr->type, static_cast<uint64_t>(item.labels[3]))) + ", " +
                    ValueText(Integral(item.expr->type, static_cast<uint64_t>(item.labels[4]))));
        Line(2, Label(item, side, "case2"));
        Line(1, "Case Else");
        Line(2, Label(item, side, "else"));
        Line(1, "End Select");
        return;
    case Form::Loop: {
        const std::string acc = Local(item, "t", side), n = Local(item, "n", side);
        locals_ << "    Dim " << acc << " As " << TypeName(item.expr->type) << ", " << n << " As Integer\n";
        // A String joins the value to its own end.
        const bool text = item.expr->type == Type::String;
        const std::string step =
            acc + " = " + acc + (text ? " & " : item.loopXor ? " Xor " : " + ") + e;
        Line(1, acc + (text ? " = \"\"" : " = 0"));
        // Both kinds of loop run loopCount times, one counting from 0 while below it, the other
        // from 1 up to it. ModelLines therefore needs no regard for doLoop.
        if (item.doLoop) {
            Line(1, n + " = 0");
            Line(1, "Do While " + n + " < " + std::to_string(item.loopCount));
            Line(2, step);
            Line(2, n + " = " + n + " + 1");
            Line(1, "Loop");
        } else {
            Line(1, "For " + n + " = 1 To " + std::to_string(item.loopCount));
            Line(2, step);
            Line(1, "Next");
        }
        Line(1, PrintLine(item, side, acc));
        return;
    }
    default: break;
    }
    // On the K side a call item is written as a plain expression on constants; only the V side
    // goes through its Function or Sub.
    if (side == 'K' || item.form == Form::Print || item.form == Form::Array) {
        Line(1, PrintLine(item, side, e));
        return;
    }
    std::vector<int> used;
    UsedOperands(*item.expr, used);
    std::string args;
    for (int operand : used) args += (args.empty() ? "" : ", ") + VarName(p_, operand);
    if (item.form == Form::Function) {
        Line(1, PrintLine(item, side, "F" + std::to_string(item.id) + "(" + args + ")"));
        return;
    }
    const std::string r = Local(item, "r", side);
    locals_ << "    Dim " << r << " As " << TypeName(item.expr->type) << "\n";
    Line(1, "Call S" + std::to_string(item.id) + "(" + args + (args.empty() ? "" : ", ") + r + ")");
    Line(1, PrintLine(item, side, r));
}

// A sub-byte item runs in a Sub of its own; the line the generator's model expects stands
// in for the folded one.
void Writer::SubByteStatements(const Item& item) {
    const SubByteCase& c = *item.sub;
    const std::string id = std::to_string(item.id);
    procs_ << c.procedures << "Private Sub SB" << id << "()\n";
    for (const std::string& line : c.localLines) procs_ << "    " << line << "\n";
    for (const std::string& line : c.body) procs_ << "    " << line << "\n";
    procs_ << "    Debug.Print \"V" << id << " \"; " << c.printed << "\nEnd Sub\n\n";
    // The expected line is placed between quotes as it is, so it may not contain a quote.
    Line(1, "Debug.Print \"K" + id + " " + c.expected + "\"");
    Line(1, "Call SB" + id + "()");
}

// The Function or Sub of a call item: one parameter for each operand, by value or by
// reference as the item says.
void Writer::Procedures(const Item& item) {
    if (item.form != Form::Function && item.form != Form::SubByRef) return;
    std::vector<int> used;
    UsedOperands(*item.expr, used);
    std::string params;
    for (size_t i = 0; i < used.size(); i++)
        params += std::string(i ? ", " : "") + (item.byRef[i % item.byRef.size()] ? "ByRef" : "ByVal") + " p" +
                  std::to_string(i) + " As " + TypeName(p_.operands[used[i]].type);
    const std::string body = ExprText(*item.expr, [&](const Expr& leaf) {
        // A parameter is named by the operand's place among those used: with operands 5 and 2, in
        // that order, operand 2 is p1.
        return "p" + std::to_string(std::find(used.begin(), used.end(), leaf.operand) - used.begin());
    });
    const std::string id = std::to_string(item.id);
    if (item.form == Form::Function) {
        procs_ << "Private Function F" << id << "(" << params << ") As " << TypeName(item.expr->type) << "\n"
               << "    F" << id << " = " << body << "\nEnd Function\n\n";
    } else {
        // The result parameter comes last, after those of the operands, which is where Statements
        // passes its variable.
        procs_ << "Private Sub S" << id << "(" << params << (params.empty() ? "" : ", ") << "ByRef r As "
               << TypeName(item.expr->type) << ")\n    r = " << body << "\nEnd Sub\n\n";
    }
}

std::string Writer::Text(const std::vector<std::string>& expected) {
    std::vector<int> used, arrayUsed;
    for (const Item& item : p_.items) {
        UsedOperands(*item.expr, used);
        if (item.form == Form::Array) UsedOperands(*item.expr, arrayUsed);
    }
    // The declarations come out by operand number. A sub-byte item adds nothing here, as its
    // expression is a literal.
    std::sort(used.begin(), used.end());
    std::ostringstream out;
    out << "' A generated program (seed " << p_.seed << "): each item prints its value on\n"
        << "' constants (K, folded) and on values computed at run time (V).\n"
        << "Option Explicit\n\n";
    for (int operand : used)
        out << "Private Const " << ConstName(p_, operand) << " As " << TypeName(p_.operands[operand].type)
            << " = " << ValueText(p_.operands[operand].value) << "\n";
    for (int operand : used)
        out << "Private " << VarName(p_, operand) << " As " << TypeName(p_.operands[operand].type) << "\n";
    // arrays ("arI") hold the operands that array items read, at their operand numbers
    std::map<Type, int> arrays;
    // A new entry of the map starts at 0, so each array reaches up to the highest index used: with
    // the operands 0 and 3 it is 0 To 3, and the places between are not filled.
    for (int operand : arrayUsed)
        arrays[p_.operands[operand].type] = std::max(arrays[p_.operands[operand].type], p_.operands[operand].index);
    for (const auto& [t, top] : arrays)
        out << "Private ar" << TypeLetter(t) << "(0 To " << top << ") As " << TypeName(t) << "\n";
    if (!arrays.empty()) out << "Private nIndex As Integer\n";
    const bool subs = std::any_of(p_.items.begin(), p_.items.end(), [](const Item& item) { return item.sub; });
    if (subs) out << "Private sbIndex As Integer\n";
    for (const Item& item : p_.items)
        if (item.sub)
            for (const std::string& line : item.sub->moduleLines) out << line << "\n";
    out << "\n' The variables get their values here, out of the compiler's sight.\nPrivate Sub SetUp()\n";
    for (int operand : used) out << "    " << VarName(p_, operand) << " = " << ValueText(p_.operands[operand].value) << "\n";
    for (int operand : arrayUsed)
        out << "    ar" << TypeLetter(p_.operands[operand].type) << "(" << p_.operands[operand].index
            << ") = " << ValueText(p_.operands[operand].value) << "\n";
    // The index is a variable set at run time, although it is 0, so that reading an element takes
    // a computed subscript such as arI(nIndex + 2).
    if (!arrays.empty()) out << "    nIndex = 0\n";
    if (subs) out << "    sbIndex = 0\n";
    for (const Item& item : p_.items)
        if (item.sub)
            for (const std::string& line : item.sub->setUpLines) out << "    " << line << "\n";
    out << "End Sub\n\n";

    const LeafText constant = [&](const Expr& e) { return ConstName(p_, e.operand); };
    const LeafText variable = [&](const Expr& e) { return VarName(p_, e.operand); };
    const LeafText element = [&](const Expr& e) {
        const Operand& o = p_.operands[e.operand];
        return std::string("ar") + TypeLetter(o.type) + "(nIndex + " + std::to_string(o.index) + ")";
    };
    for (const Item& item : p_.items) {
        if (item.sub) {
            SubByteStatements(item);
            continue;
        }
        // Once for each item, as only the V side calls the procedure. K is then written before V,
        // the order in which ModelLines lists the lines.
        Procedures(item);
        Statements(item, 'K', constant);
        Statements(item, 'V', item.form == Form::Array ? element : variable);
    }
    // The call of SetUp has to come before the statements, or the V half would print variables
    // that have no value yet.
    out << procs_.str() << "Public Sub Main()\n" << locals_.str() << "    Call SetUp()\n" << main_.str();
    // These go in as Basic comments and do not change what the program does.
    for (const std::string& line : expected) out << "    ' expect-console: " << line << "\n";
    out << "End Sub\n";
    return out.str();
}

// Every node of the tree, parents first, as the place that holds it.
void Places(std::unique_ptr<Expr>& e, std::vector<std::unique_ptr<Expr>*>& places) {
    // The order depends only on the shape of the tree, so one index means the same node in a tree
    // and in its clone, which Shrink builds on. The pointers lead into the args vectors and do not
    // outlast a change to those.
    places.push_back(&e);
    for (auto& arg : e->args) Places(arg, places);
}

void AddFeatures(const Expr& e, std::set<std::string>& features) {
    // Untyped nodes carry the type Long for their arithmetic, so they are reported by the flag and
    // not as a use of Long.
    features.insert(e.untyped ? "untyped" : TypeName(e.type));
    if (e.kind == Expr::Unary || e.kind == Expr::Binary) features.insert("op " + e.op);
    if (e.kind == Expr::Call) features.insert(e.op);
    for (const auto& arg : e.args) AddFeatures(*arg, features);
}

}  // namespace

std::set<std::string> Features(const Item& item) {
    static const char* forms[] = {"Print", "If", "Select", "Loop", "Function", "SubByRef", "Array", "SubByte"};
    std::set<std::string> features = {std::string("form ") + forms[static_cast<int>(item.form)]};
    // The expression of a sub-byte item is only a literal with the expected text and says nothing
    // about features, so the case brings its own list.
    if (item.sub) {
        features.insert(item.sub->features.begin(), item.sub->features.end());
        return features;
    }
    AddFeatures(*item.expr, features);
    return features;
}

bool Groups::HasType(Type t) const {
    // In the order of Type, whose value is the index.
    static const Group groups[] = {Group::Boolean, Group::Byte, Group::Integer, Group::UInteger,
                                   Group::Long,    Group::ULong, Group::Single,  Group::String};
    return Has(groups[static_cast<int>(t)]);
}

Groups Groups::All() {
    Groups g;
    for (bool& on : g.on) on = true;
    return g;
}

bool Groups::Parse(const std::string& text, Groups& groups, std::string& bad) {
    if (!ParseGroupList(text, GroupNames, groups.on, bad)) return false;
    // Sub-byte cases need no value type, so that group alone is enough; Generate then makes
    // nothing else. The flags in groups are changed even when the result is false.
    bool anyType = groups.Has(Group::SubByte);
    for (Type t : AllTypes) anyType = anyType || groups.HasType(t);
    if (!anyType) bad = "(no value type)";
    return anyType;
}

std::string Groups::Names() const { return GroupList(GroupNames, on); }

// Copies the whole tree, as each node owns its arguments. The values go along, so a clone can be
// read without evaluating it again.
std::unique_ptr<Expr> Expr::Clone() const {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->type = type;
    e->untyped = untyped;
    e->op = op;
    e->operand = operand;
    e->literal = literal;
    e->value = value;
    for (const auto& arg : args) e->args.push_back(arg->Clone());
    return e;
}

// Copies field by field, because the owned tree rules out a plain copy. A new field of Item must
// be added here, or shrunk items and cloned programs would lose it.
Item Item::Clone() const {
    Item item;
    item.id = id;
    item.form = form;
    item.expr = expr->Clone();
    item.labels = labels;
    item.loopCount = loopCount;
    item.loopXor = loopXor;
    item.doLoop = doLoop;
    item.byRef = byRef;
    item.viaCStr = viaCStr;
    // The case is shared and not copied, which is fine because it is const.
    item.sub = sub;
    return item;
}

Program Program::Clone() const {
    Program p;
    p.seed = seed;
    p.operands = operands;
    for (const Item& item : items) p.items.push_back(item.Clone());
    return p;
}

Program Generate(uint64_t seed, const Groups& groups, int items) {
    Program program;
    program.seed = seed;
    Generator generator(seed, groups, program);
    // Without a value type the generators would have no type to pick, so their items are left out
    // altogether.
    bool values = false;
    for (Type t : AllTypes) values = values || groups.HasType(t);
    int id = 1;
    if (values)
        for (; id <= items; id++) program.items.push_back(generator.MakeItem(id));
    if (values && groups.Has(Group::Untyped)) {
        // a stream of its own, so that the items before keep their seed's values
        Generator apart(seed ^ 0x3C3C3C3C3C3C3C3Cull, groups, program, true);
        // These come on top of the number asked for: 20 items bring 5 untyped ones, and 3 items
        // still bring one. The ids go on counting, so they stay unique in the program.
        for (int n = std::max(1, items / 4); n > 0; n--, id++)
            program.items.push_back(apart.MakeItem(id));
    }
    if (!groups.Has(Group::SubByte)) return program;
    // a stream of its own, so that the items before keep their seed's values
    std::mt19937_64 rng(seed ^ 0x5B5B5B5B5B5B5B5Bull);
    // A quarter on top of the others, at least one; but if no value type is on, sub-byte items
    // make up the full number.
    for (int n = values ? std::max(1, items / 4) : items; n > 0; n--, id++) {
        Item item;
        item.id = id;
        item.form = Form::SubByte;
        item.sub = std::make_shared<const SubByteCase>(MakeSubByteCase(rng, id));
        // Clone, Text and ModelLines use the expression of every item without asking for its form,
        // so a sub-byte item needs one too.
        item.expr = std::make_unique<Expr>();
        item.expr->kind = Expr::Literal;
        item.expr->type = Type::String;
        item.expr->value = Text(item.sub->expected);
        item.expr->literal = item.expr->value;
        program.items.push_back(std::move(item));
    }
    return program;
}

std::string Render(const Program& program, const std::vector<std::string>& expected) {
    return Writer(program).Text(expected);
}

// Works from the values that Evaluate left in the trees and computes only what the form adds: the
// branch taken or the gathered loop result. Nothing is run.
std::vector<std::string> ModelLines(const Program& program) {
    std::vector<std::string> lines;
    for (const Item& item : program.items) {
        const Value& v = item.expr->value;
        std::string text;
        switch (item.form) {
        case Form::If: text = v.i ? "then" : "else"; break;
        case Form::SubByte: text = item.sub->expected; break;
        case Form::Select: {
            const std::vector<int64_t>& l = item.labels;
            // Tested in the order of the cases, because the first match wins: with the value 5, a
            // first label of 6 and a range from 5 to 9 the answer is case0.
            text = v.i < l[0] ? "case0" : (v.i >= l[1] && v.i <= l[2]) ? "case1"
                 : (v.i == l[3] || v.i == l[4]) ? "case2" : "else";
            break;
        }
        case Form::Loop: {
            if (v.type == Type::String) {
                std::string joined;
                for (int n = 0; n < item.loopCount; n++) joined += v.s;
                text = Format(Text(joined.substr(0, 255)));
                break;
            }
            // acc is operand and result at once, which works because EvalBinary reads both numbers
            // before it writes. The sum wraps in the type at each turn: a Byte 200 taken three
            // times makes 600, which leaves 88.
            Value acc = Integral(v.type, 0);
            for (int n = 0; n < item.loopCount; n++)
                EvalBinary(item.loopXor ? "Xor" : "+", acc, v, v.type, acc);
            text = Format(acc);
            break;
        }
        default: text = Format(v);
        }
        // Both halves have to print the same text, so each item gives two lines that differ in
        // their first letter.
        for (const char side : {'K', 'V'}) lines.push_back(side + std::to_string(item.id) + " " + text);
    }
    return lines;
}

// Gives candidates that are each one step simpler and have a value, for the caller to try. New
// operands are added to the program, so the candidates belong with this program and not with an
// earlier copy.
std::vector<Item> Shrink(const Item& item, Program& program) {
    std::vector<Item> smaller;
    if (item.form == Form::SubByte) return smaller;  // its statements depend on each other
    if (item.form != Form::Print) {
        Item plain = item.Clone();
        plain.form = Form::Print;
        smaller.push_back(std::move(plain));
    }
    // The probe is only looked at, to number the nodes. Each candidate is a fresh clone in which
    // the node of the same number is replaced.
    Item probe = item.Clone();
    std::vector<std::unique_ptr<Expr>*> places;
    Places(probe.expr, places);
    for (size_t at = 0; at < places.size(); at++) {
        const Expr& node = **places[at];
        // an untyped expression keeps its parts: alone, each has a meaning of its own
        if (node.kind == Expr::Leaf || node.kind == Expr::Literal || node.untyped) continue;
        // each child of the node's type in its place
        for (size_t c = 0; c < node.args.size(); c++) {
            // The child must have the type its parent expects: (a + b) may become a, but a
            // comparison of Integers cannot become one of them. Literals and untyped parts are
            // passed over, as they would lose the operand that gives them a type.
            if (node.args[c]->type != node.type || TakesSiblingsType(*node.args[c]) || node.args[c]->untyped) continue;
            Item candidate = item.Clone();
            std::vector<std::unique_ptr<Expr>*> spots;
            Places(candidate.expr, spots);
            *spots[at] = std::move((*spots[at])->args[c]);
            // The values above the changed place are new and may be left open now, such as a
            // division whose divisor has become 0; such a candidate is dropped.
            if (Evaluate(*candidate.expr, program.operands)) smaller.push_back(std::move(candidate));
        }
        // a new operand of the node's value in its place
        Item candidate = item.Clone();
        std::vector<std::unique_ptr<Expr>*> spots;
        Places(candidate.expr, spots);
        int index = 0;
        // Counts the operands of the type, so the new one takes the next free number and its name
        // is not used yet.
        for (const Operand& o : program.operands) index += o.type == node.type;
        // The operand has the value the node had, so the result stays while the tree gets smaller:
        // a product worth 12 becomes one operand of 12. The node belongs to the probe, so it stays
        // valid when this list grows.
        program.operands.push_back(Operand{node.type, node.value, index});
        auto leaf = std::make_unique<Expr>();
        leaf->kind = Expr::Leaf;
        leaf->type = node.type;
        leaf->operand = static_cast<int>(program.operands.size() - 1);
        *spots[at] = std::move(leaf);
        if (Evaluate(*candidate.expr, program.operands)) smaller.push_back(std::move(candidate));
    }
    return smaller;
}

}  // namespace difftest
