// The reference interpreter of whole programs: runs the tree as the language defines it
// and says what the program prints. It is the oracle of the whole-program campaigns, so it
// knows nothing of the compiler: its rules are the language's (the types and their
// ranges, integer division toward zero, the remainder with the dividend's sign, the byte
// order of String comparisons, CStr's forms, PBasic's word arithmetic). Where the language
// leaves a value to the device (an overflow, a zero divisor, an index outside its array,
// a local read before it was written), and where a program would run too long or print
// too much, it gives up and names the node at fault, so that the generator can mend it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "testing/difftest/whole.h"

namespace difftest::whole {
namespace {

// A program that is no test: the fault, the node at fault and why.
struct Invalid {
    Fault fault;
    int node;
    std::string why;
};

// Storage of a variable: a scalar's value, or the parts of an array or a record.
struct Cell {
    Value v;
    bool set = true;  // false for a local's scalar not yet written
    std::vector<Cell> parts;
};

// Where a place lies: a cell, or bits of an aliased root's storage.
struct Ref {
    Cell* cell = nullptr;
    Cell* root = nullptr;  // an alias: the root's storage ...
    const Var* rootVar = nullptr;
    int bit = 0;  // ... from this bit on
    Type type = Type::Integer;
};

// How control leaves a statement.
enum class Flow { Next, ExitFor, ExitDo, Goto };

struct Frame {
    const Proc* proc = nullptr;
    std::unordered_map<int, Cell> cells;
    std::unordered_map<int, Ref> refs;  // ByRef parameters
    Cell* self = nullptr;               // a method's object
    Cell result;
};

Value Zero(Type t) {
    if (t == Type::Single) return Real(0);
    if (t == Type::String) return Text("");
    return Integral(t, 0);
}

class Interpreter {
public:
    explicit Interpreter(const Program& p) : p_(p) {
        for (const Record& r : p.records)
            for (size_t m = 0; m < r.members.size(); m++) memberAt_[r.members[m]] = static_cast<int>(m);
        for (size_t v = 0; v < p.vars.size(); v++) {
            const Var& var = p.vars[v];
            if ((var.kind == Var::Module || var.kind == Var::Static) && var.host < 0)
                globals_[static_cast<int>(v)] = MakeCell(var, true);
        }
    }

    Outcome Run() {
        Outcome o;
        try {
            Frame frame;
            frame.proc = &p_.procs.back();
            MakeLocals(frame);
            frames_.push_back(&frame);
            if (Exec(frame.proc->body, 0) != Flow::Next) Fail(Fault::Malformed, 0, "a jump left Main");
            o.lines = std::move(lines_);
        } catch (const Invalid& invalid) {
            o.fault = invalid.fault;
            o.node = invalid.node;
            o.why = invalid.why;
        }
        return o;
    }

private:
    [[noreturn]] static void Fail(Fault fault, int node, const std::string& why) { throw Invalid{fault, node, why}; }
    bool PBasic() const { return p_.dialect == Dialect::PBasic; }
    Frame& Top() { return *frames_.back(); }

    Cell MakeCell(const Var& var, bool set) const {
        Cell c;
        if (var.IsArray()) {
            Var element = var;
            element.count = 0;
            c.parts.assign(static_cast<size_t>(var.count), MakeCell(element, set));
            return c;
        }
        if (var.record >= 0) {
            for (int m : p_.records[static_cast<size_t>(var.record)].members) c.parts.push_back(MakeCell(V(m), set));
            return c;
        }
        c.v = Zero(var.type);
        c.set = set;
        return c;
    }

    const Var& V(int id) const { return p_.vars[static_cast<size_t>(id)]; }

    // A procedure's locals, each scalar unwritten: the program must write it before it reads.
    void MakeLocals(Frame& frame) const {
        for (int id : frame.proc->locals)
            if (V(id).kind == Var::Local) frame.cells[id] = MakeCell(V(id), false);
    }

    // --- places ---------------------------------------------------------------------

    // The root of an alias chain and the bit of the root where the variable starts.
    const Var& Root(const Var& var, int& bit) const {
        bit = 0;
        const Var* v = &var;
        while (v->host >= 0) {
            bit += v->hostBit;
            v = &V(v->host);
        }
        return *v;
    }

    Cell& Storage(int id, const Ex& at) {
        const Var& var = V(id);
        switch (var.kind) {
        case Var::Module:
        case Var::Static: return globals_.at(id);
        case Var::Member: {
            Cell* self = Top().self;
            if (!self) Fail(Fault::Malformed, at.id, "a member outside a method");
            return self->parts.at(static_cast<size_t>(memberAt_.at(id)));
        }
        default: {
            auto found = Top().cells.find(id);
            if (found == Top().cells.end()) Fail(Fault::Malformed, at.id, "a variable of another procedure");
            return found->second;
        }
        }
    }

    Ref VarRef(const Ex& e) {
        const Var& var = V(e.var);
        Ref r;
        if (var.host >= 0) {
            const Var& root = Root(var, r.bit);
            r.rootVar = &root;
            r.root = &globals_.at(static_cast<int>(&root - p_.vars.data()));
            r.type = var.type;
            return r;
        }
        if (var.kind == Var::Param && var.byRef) {
            const auto found = Top().refs.find(e.var);
            if (found == Top().refs.end()) Fail(Fault::Malformed, e.id, "a parameter of another procedure");
            return found->second;
        }
        r.cell = &Storage(e.var, e);
        r.type = var.type;
        return r;
    }

    Ref Place(const Ex& e) {
        switch (e.kind) {
        case Ex::Var: return VarRef(e);
        case Ex::Index: {
            Ref base = Place(*e.args[0]);
            const Var& var = ArrayVar(*e.args[0]);
            const int64_t index = Eval(*e.args[1]).i;
            if (index < var.lower || index >= var.lower + var.count) Fail(Fault::Index, e.id, "an index outside its array");
            const int k = static_cast<int>(index - var.lower);
            if (base.root) {
                base.bit += k * Width(var.type);
                return base;
            }
            base.cell = &base.cell->parts.at(static_cast<size_t>(k));
            return base;
        }
        case Ex::Member: {
            Ref base = Place(*e.args[0]);
            const Var& member = V(e.var);
            base.cell = &base.cell->parts.at(static_cast<size_t>(memberAt_.at(e.var)));
            base.type = member.type;
            return base;
        }
        default: Fail(Fault::Malformed, e.id, "no place");
        }
    }

    // The declared array a place names: a variable or a member.
    const Var& ArrayVar(const Ex& place) const {
        if (place.kind == Ex::Var || place.kind == Ex::Member) return V(place.var);
        throw Invalid{Fault::Malformed, place.id, "an array of arrays"};
    }

    // The bits [bit, bit + width) of an aliased root, lowest first.
    uint64_t ReadBits(const Ref& r, int width) const {
        const int w = Width(r.rootVar->type);
        uint64_t bits = 0;
        for (int j = 0; j < width; j++) {
            const int at = r.bit + j;
            const Cell& element = r.root->parts.empty() ? *r.root : r.root->parts.at(static_cast<size_t>(at / w));
            bits |= ((static_cast<uint64_t>(element.v.i) >> (at % w)) & 1) << j;
        }
        return bits;
    }

    void WriteBits(const Ref& r, int width, uint64_t bits) {
        const int w = Width(r.rootVar->type);
        for (int j = 0; j < width; j++) {
            const int at = r.bit + j;
            Cell& element = r.root->parts.empty() ? *r.root : r.root->parts.at(static_cast<size_t>(at / w));
            uint64_t old = static_cast<uint64_t>(element.v.i);
            old = (old & ~(1ull << (at % w))) | (((bits >> j) & 1) << (at % w));
            element.v = Integral(r.rootVar->type, old);
        }
    }

    Value Load(const Ref& r, const Ex& at) {
        if (r.root) return Integral(r.type, ReadBits(r, Width(r.type)));
        if (!r.cell->set) Fail(Fault::Value, at.id, "a local read before it was written");
        return r.cell->v;
    }

    void Store(const Ref& r, const Value& v) {
        if (r.root) {
            WriteBits(r, Width(r.type), static_cast<uint64_t>(v.i));
            return;
        }
        // a variable passed ByVal to a running call may take no other value while it runs,
        // even one it gives back before the call ends
        for (const Pinned* p : pins_)
            if (p->cell == r.cell && !SameValue(v, p->entry.v))
                Fail(Fault::Value, p->arg->id, "a ByVal argument its call changed");
        // a PBasic word keeps the bits its variable holds
        r.cell->v = r.type == Type::Single || r.type == Type::String ? v : Integral(r.type, static_cast<uint64_t>(v.i));
        r.cell->set = true;
    }

    // --- values ---------------------------------------------------------------------

    // A Single the back ends must agree on: a multiple of 1/16 below 1000, not -0.
    static bool TameReal(float f) {
        return std::fabs(f) < 1000 && std::floor(f * 16) == f * 16 && !(f == 0 && std::signbit(f));
    }

    // A Bit or Nibble result keeps only its type's bits; any other leaving its range is
    // an overflow, on which the back ends need not agree.
    Value Checked(const Ex& e, Type t, int64_t x) {
        if (t == Type::Bit || t == Type::Nibble) return Integral(t, static_cast<uint64_t>(x));
        if (x < MinOf(t) || x > MaxOf(t)) Fail(Fault::Value, e.id, "an overflow");
        return Integral(t, static_cast<uint64_t>(x));
    }

    Value CheckedReal(const Ex& e, float f) {
        if (!TameReal(f)) Fail(Fault::Value, e.id, "a Single out of the exact range");
        return Real(f);
    }

    // PBasic computes every operator on 16-bit words.
    Value WordBinary(const Ex& e, const Value& a, const Value& b) {
        const uint64_t x = static_cast<uint64_t>(a.i) & 0xFFFF, y = static_cast<uint64_t>(b.i) & 0xFFFF;
        if (IsComparison(e.op)) return Integral(Type::Boolean, Holds(e.op, x < y ? -1 : x > y));
        if (e.op == "+") return Integral(Type::UInteger, x + y);
        if (e.op == "-") return Integral(Type::UInteger, x - y);
        if (e.op == "*") return Integral(Type::UInteger, x * y);
        if (e.op == "And") return Integral(a.type == Type::Boolean ? Type::Boolean : Type::UInteger, x & y);
        if (e.op == "Or") return Integral(a.type == Type::Boolean ? Type::Boolean : Type::UInteger, x | y);
        if (e.op == "Xor") return Integral(Type::UInteger, x ^ y);
        if (e.op == "*/") return Integral(Type::UInteger, (x * y) >> 8);
        if (e.op == "**") return Integral(Type::UInteger, (x * y) >> 16);
        if (e.op == "MIN") return Integral(Type::UInteger, std::max(x, y));  // x, at least y
        if (e.op == "MAX") return Integral(Type::UInteger, std::min(x, y));  // x, at most y
        if (e.op == "DIG") {
            if (y > 4) Fail(Fault::Value, e.id, "no such digit");
            uint64_t place = 1;
            for (uint64_t k = 0; k < y; k++) place *= 10;
            return Integral(Type::UInteger, x / place % 10);
        }
        if (e.op == "REV") {
            if (y < 1 || y > 16) Fail(Fault::Value, e.id, "a count of bits out of range");
            uint64_t r = 0;
            for (uint64_t k = 0; k < y; k++)
                if (x >> k & 1) r |= uint64_t{1} << (y - 1 - k);
            return Integral(Type::UInteger, r);
        }
        if (y == 0) Fail(Fault::Value, e.id, "a zero divisor");
        if (e.op == "\\") return Integral(Type::UInteger, x / y);
        if (e.op == "Mod") return Integral(Type::UInteger, x % y);
        Fail(Fault::Malformed, e.id, "no PBasic operator " + e.op);
    }

    Value Binary(const Ex& e) {
        const Value a = Eval(*e.args[0]);
        const Value b = Eval(*e.args[1]);
        if (PBasic()) return WordBinary(e, a, b);
        const std::string& op = e.op;
        if (IsComparison(op)) return Integral(Type::Boolean, Holds(op, Order(a, b)));
        const Type t = a.type;
        if (op == "&") {
            if (a.s.size() + b.s.size() > MaxStringLength) Fail(Fault::Value, e.id, "a String too long");
            return Text(a.s + b.s);
        }
        if (t == Type::Boolean) {
            if (op == "And") return Integral(t, a.i && b.i);
            if (op == "Or") return Integral(t, a.i || b.i);
            return Integral(t, (a.i != 0) != (b.i != 0));
        }
        if (t == Type::Single) {
            if (op == "+") return CheckedReal(e, a.f + b.f);
            if (op == "-") return CheckedReal(e, a.f - b.f);
            if (op == "*") return CheckedReal(e, a.f * b.f);
            if (b.f == 0) Fail(Fault::Value, e.id, "a zero divisor");
            return CheckedReal(e, a.f / b.f);
        }
        const uint64_t x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
        if (op == "And") return Integral(t, x & y);
        if (op == "Or") return Integral(t, x | y);
        if (op == "Xor") return Integral(t, x ^ y);
        if (op == "+") return Checked(e, t, a.i + b.i);
        if (op == "-") return Checked(e, t, a.i - b.i);
        if (op == "*") return Checked(e, t, a.i * b.i);
        if (b.i == 0) Fail(Fault::Value, e.id, "a zero divisor");
        // both truncate toward zero: the remainder takes the dividend's sign
        if (op == "\\") return Checked(e, t, a.i / b.i);
        return Checked(e, t, a.i % b.i);
    }

    Value Unary(const Ex& e) {
        const Value a = Eval(*e.args[0]);
        if (e.op == "Not") {
            if (a.type == Type::Boolean) return Integral(Type::Boolean, !a.i);
            if (PBasic()) return Integral(Type::UInteger, ~static_cast<uint64_t>(a.i));
            return Integral(a.type, ~static_cast<uint64_t>(a.i));
        }
        if (e.op == "DCD") {
            const uint64_t x = static_cast<uint64_t>(a.i) & 0xFFFF;
            if (x > 15) Fail(Fault::Value, e.id, "no such bit");
            return Integral(Type::UInteger, uint64_t{1} << x);
        }
        if (e.op == "NCD") {
            uint64_t x = static_cast<uint64_t>(a.i) & 0xFFFF, n = 0;
            for (; x; x >>= 1) n++;  // the highest bit set, counted from 1
            return Integral(Type::UInteger, n);
        }
        if (a.type == Type::Single) return CheckedReal(e, -a.f);
        if (PBasic()) return Integral(Type::UInteger, 0 - static_cast<uint64_t>(a.i));
        return Checked(e, a.type, -a.i);
    }

    // A Single rounded to the nearest integer of the type; a tie is left to the device.
    // CByte gives 255 for any negative Single, even one that rounds to 0: outside the
    // range, as a negative integer is.
    Value FromReal(const Ex& e, float f, Type t) {
        const float whole = std::floor(f);
        if (f - whole == 0.5f) Fail(Fault::Value, e.id, "a Single halfway between two integers");
        if (t == Type::Byte && f < 0) Fail(Fault::Value, e.id, "a negative Single to Byte");
        return Checked(e, t, static_cast<int64_t>(std::lround(f)));
    }

    Value Lib(const Ex& e) {
        std::vector<Value> a;
        for (const auto& arg : e.args) a.push_back(Eval(*arg));
        const std::string& n = e.op;
        static const std::map<std::string, Type> conversions = {
            {"CByte", Type::Byte}, {"CInt", Type::Integer}, {"CuInt", Type::UInteger}, {"CLng", Type::Long}, {"CuLng", Type::ULong}};
        if (const auto c = conversions.find(n); c != conversions.end()) {
            if (a[0].type == Type::Single) return FromReal(e, a[0].f, c->second);
            return Checked(e, c->second, a[0].i);
        }
        if (n == "CSng") return CheckedReal(e, a[0].type == Type::Single ? a[0].f : static_cast<float>(a[0].i));
        if (n == "CStr") return Text(Format(a[0]));
        if (n == "Len") return Integral(Type::Integer, a[0].s.size());
        if (n == "Abs") {
            if (a[0].type == Type::Single) return Real(std::fabs(a[0].f));
            return Checked(e, a[0].type, a[0].i < 0 ? -a[0].i : a[0].i);
        }
        if (n == "Min" || n == "Max") {
            const int c = Order(a[0], a[1]);
            // an equal pair gives the second
            return (n == "Min" ? c < 0 : c > 0) ? a[0] : a[1];
        }
        if (n == "UCase" || n == "LCase") {
            std::string s = a[0].s;
            for (char& ch : s) {
                if (n == "UCase" && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
                if (n == "LCase" && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
            }
            return Text(s);
        }
        if (n == "Left" || n == "Right") {
            if (a[1].i < 0) Fail(Fault::Value, e.id, "a negative count");
            const size_t count = std::min(static_cast<size_t>(a[1].i), a[0].s.size());
            return Text(n == "Left" ? a[0].s.substr(0, count) : a[0].s.substr(a[0].s.size() - count));
        }
        if (n == "Mid") {
            if (a[1].i < 1 || a[2].i < 0) Fail(Fault::Value, e.id, "a Mid outside its String");
            const size_t start = static_cast<size_t>(a[1].i);
            return Text(start <= a[0].s.size() ? a[0].s.substr(start - 1, static_cast<size_t>(a[2].i)) : "");
        }
        if (n == "Chr") {
            if (a[0].i < 32 || a[0].i > 126) Fail(Fault::Value, e.id, "a character that does not print");
            return Text(std::string(1, static_cast<char>(a[0].i)));
        }
        if (n == "Asc") return Integral(Type::Byte, a[0].s.empty() ? 0 : static_cast<uint8_t>(a[0].s[0]));
        Fail(Fault::Malformed, e.id, "no routine " + n);
    }

    Value Eval(const Ex& e) {
        switch (e.kind) {
        case Ex::Lit: return e.lit;
        case Ex::Var:
        case Ex::Index:
        case Ex::Member: {
            const Ref r = Place(e);
            return Load(r, e);
        }
        case Ex::Unary: return Unary(e);
        case Ex::Binary: return Binary(e);
        case Ex::Lib: return Lib(e);
        case Ex::Call: return Call(e);
        case Ex::Read: {
            const int64_t address = p_.data.at(static_cast<size_t>(e.var)).address + Eval(*e.args[0]).i;
            const int width = e.type == Type::UInteger ? 2 : 1;
            if (address < 0 || address + width > static_cast<int64_t>(DataImage().size())) Fail(Fault::Index, e.id, "a READ outside the DATA");
            const std::vector<int>& image = DataImage();
            uint64_t v = static_cast<uint64_t>(image[static_cast<size_t>(address)]);
            if (width == 2) v |= static_cast<uint64_t>(image[static_cast<size_t>(address + 1)]) << 8;
            return Integral(Type::UInteger, v);
        }
        }
        Fail(Fault::Malformed, e.id, "an unknown expression");
    }

    // The DATA area of a PBasic program: each block's bytes at its address (gaps 0).
    const std::vector<int>& DataImage() {
        if (!image_.empty() || p_.data.empty()) return image_;
        for (const DataBlock& d : p_.data) {
            if (image_.size() < static_cast<size_t>(d.address) + d.bytes.size()) image_.resize(static_cast<size_t>(d.address) + d.bytes.size());
            for (size_t k = 0; k < d.bytes.size(); k++) image_[static_cast<size_t>(d.address) + k] = d.bytes[k];
        }
        return image_;
    }

    // --- calls ----------------------------------------------------------------------

    Value Call(const Ex& e) {
        const Proc& proc = p_.procs.at(static_cast<size_t>(e.proc));
        if (frames_.size() > MaxCallDepth) {
            // the call that entered the recursion is at fault, not the deepest one
            for (const auto& [id, proc] : calls_)
                if (proc == e.proc) Fail(Fault::Depth, id, "calls too deep");
            Fail(Fault::Depth, e.id, "calls too deep");
        }
        Frame frame;
        frame.proc = &proc;
        size_t first = 0;
        if (proc.record >= 0) {
            const Ref object = Place(*e.args[0]);
            frame.self = object.cell;
            first = 1;
        }
        std::vector<Pinned> pinned;
        for (size_t k = 0; k < proc.params.size(); k++) {
            const int id = proc.params[k];
            const Var& param = V(id);
            const Ex& arg = *e.args.at(first + k);
            if (param.byRef) {
                frame.refs[id] = Place(arg);
            } else if (param.record >= 0 || (param.type == Type::String && IsPlace(arg))) {
                const Ref r = Place(arg);
                if (!r.cell) Fail(Fault::Malformed, arg.id, "a ByVal argument in no cell");
                Cell c = MakeCell(param, true);
                if (param.record >= 0) c = *r.cell;
                else c.v = Load(r, arg);
                pinned.push_back({&arg, r.cell, c});
                frame.cells[id] = std::move(c);
            } else {
                Cell c = MakeCell(param, true);
                c.v = Eval(arg);
                frame.cells[id] = std::move(c);
            }
        }
        for (const Pinned& p : pinned) pins_.push_back(&p);
        MakeLocals(frame);
        frame.result.set = false;
        frame.result.v = Zero(proc.ret);
        frames_.push_back(&frame);
        calls_.emplace_back(e.id, e.proc);
        const Flow flow = Exec(proc.body, 0);
        calls_.pop_back();
        frames_.pop_back();
        pins_.resize(pins_.size() - pinned.size());
        if (flow != Flow::Next) Fail(Fault::Malformed, e.id, "a jump left a procedure");
        if (proc.function && !frame.result.set) Fail(Fault::Malformed, e.id, "a Function that sets no result");
        for (const Pinned& p : pinned)
            if (!SameCell(*p.cell, p.entry)) Fail(Fault::Value, p.arg->id, "a ByVal argument its call changed");
        return frame.result.v;
    }

    // A ByVal String is passed by address on the TQVM and by value natively, a ByVal record
    // by address on both: the call means one thing only while the argument's variable
    // keeps the value it had when the call began.
    struct Pinned {
        const Ex* arg;
        const Cell* cell;
        Cell entry;
    };

    static bool IsPlace(const Ex& e) { return e.kind == Ex::Var || e.kind == Ex::Index || e.kind == Ex::Member; }

    static bool SameValue(const Value& a, const Value& b) {
        return a.i == b.i && a.s == b.s && std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
    }

    static bool SameCell(const Cell& a, const Cell& b) {
        if (!SameValue(a.v, b.v)) return false;
        if (a.parts.size() != b.parts.size()) return false;
        for (size_t k = 0; k < a.parts.size(); k++)
            if (!SameCell(a.parts[k], b.parts[k])) return false;
        return true;
    }

    // A whole record assigned: each scalar in place, so that a reference to one stays good.
    static void CopyInto(Cell& to, const Cell& from) {
        to.v = from.v;
        to.set = from.set;
        for (size_t k = 0; k < to.parts.size(); k++) CopyInto(to.parts[k], from.parts[k]);
    }

    Cell CopyOf(const Ex& place) {
        const Ref r = Place(place);
        if (!r.cell) Fail(Fault::Malformed, place.id, "a record in no cell");
        return *r.cell;
    }

    // --- statements -----------------------------------------------------------------

    void Count(const St& s) {
        if (s.kind != St::Label && ++steps_ > MaxSteps) Fail(Fault::Steps, s.id, "too many steps");
    }

    void Assign(const St& s) {
        const Ex& target = *s.ex[0];
        const Ex& value = *s.ex[1];
        // a Function's own name is its result
        if (target.kind == Ex::Var && target.var < 0) {
            Top().result.v = Eval(value);
            Top().result.set = true;
            return;
        }
        if (target.record >= 0) {
            const Cell copy = CopyOf(value);
            CopyInto(*Place(target).cell, copy);
            return;
        }
        const Value v = Eval(value);
        Store(Place(target), v);
    }

    void Print(const St& s) {
        std::string line;
        for (const auto& item : s.ex) {
            const Value v = Eval(*item);
            line += v.type == Type::String ? v.s : PBasic() ? std::to_string(v.i & 0xFFFF) : Format(v);
        }
        lines_.push_back(line);
        if (lines_.size() > MaxLines) Fail(Fault::Output, s.id, "too many lines");
    }

    bool CaseMatches(const CaseLabel& label, const Value& selector) {
        switch (label.kind) {
        case CaseLabel::Value: return Order(selector, Eval(*label.a)) == 0;
        case CaseLabel::Range: return Order(selector, Eval(*label.a)) >= 0 && Order(selector, Eval(*label.b)) <= 0;
        case CaseLabel::Is: return Holds(label.op, Order(selector, Eval(*label.a)));
        }
        return false;
    }

    Flow Select(const St& s) {
        Value selector = Eval(*s.ex[0]);
        if (PBasic()) selector = Integral(Type::UInteger, static_cast<uint64_t>(selector.i));
        for (size_t c = 0; c < s.cases.size(); c++)
            for (const CaseLabel& label : s.cases[c])
                if (CaseMatches(label, selector)) return Exec(s.blocks[c], 0);
        return s.hasElse ? Exec(s.blocks.back(), 0) : Flow::Next;
    }

    // Runs a loop's body once: false when control leaves the loop, `flow` then saying how
    // it goes on (an Exit of this loop's kind goes on after it).
    bool Round(const St& s, int& rounds, Flow& flow, Flow exit) {
        if (++rounds > MaxLoopRounds) Fail(Fault::Loop, s.id, "a loop that runs too long");
        flow = Exec(s.blocks[0], 0);
        if (flow == Flow::Next) return true;
        if (flow == exit) flow = Flow::Next;
        return false;
    }

    Flow For(const St& s) {
        const Var& control = V(s.var);
        Ex controlEx;
        controlEx.kind = Ex::Var;
        controlEx.var = s.var;
        controlEx.id = s.id;
        const Value from = Eval(*s.ex[0]);
        const Value to = Eval(*s.ex[1]);
        const Value step = s.ex.size() > 2 ? Eval(*s.ex[2]) : control.type == Type::Single ? Real(1) : Integral(control.type, 1);
        const Ref c = Place(controlEx);
        Store(c, from);
        int rounds = 0;
        Flow flow = Flow::Next;
        if (PBasic()) {
            // the direction is the bounds' own; the step is a size
            const bool down = to.i < from.i;
            for (;;) {
                if (!Round(s, rounds, flow, Flow::ExitFor)) return flow;
                const int64_t i = Load(c, controlEx).i;
                const int64_t next = down ? i - step.i : i + step.i;
                // the control takes the step that passes the end, wrapped to its type
                Store(c, Integral(control.type, static_cast<uint64_t>(next)));
                if (down ? next < to.i : next > to.i) return Flow::Next;
            }
        }
        const bool down = control.type == Type::Single ? step.f < 0 : step.i < 0;
        for (;;) {
            const Value i = Load(c, controlEx);
            const int order = Order(i, to);
            if (down ? order < 0 : order > 0) return Flow::Next;
            if (!Round(s, rounds, flow, Flow::ExitFor)) return flow;
            const Value now = Load(c, controlEx);
            if (control.type == Type::Single) {
                if (!TameReal(now.f + step.f)) Fail(Fault::Loop, s.id, "a control that leaves the exact range");
                Store(c, Real(now.f + step.f));
            } else {
                if (now.i + step.i < MinOf(control.type) || now.i + step.i > MaxOf(control.type))
                    Fail(Fault::Loop, s.id, "a control that passes its type's range");
                Store(c, Integral(control.type, static_cast<uint64_t>(now.i + step.i)));
            }
        }
    }

    Flow Do(const St& s) {
        int rounds = 0;
        Flow flow = Flow::Next;
        auto holds = [&] { return Eval(*s.ex[0]).i != 0; };
        switch (s.form) {
        case DoForm::DoWhile:
        case DoForm::WhileWend:
            while (holds())
                if (!Round(s, rounds, flow, Flow::ExitDo)) return flow;
            return Flow::Next;
        case DoForm::DoUntil:
            while (!holds())
                if (!Round(s, rounds, flow, Flow::ExitDo)) return flow;
            return Flow::Next;
        case DoForm::LoopWhile:
            do
                if (!Round(s, rounds, flow, Flow::ExitDo)) return flow;
            while (holds());
            return Flow::Next;
        case DoForm::LoopUntil:
            do
                if (!Round(s, rounds, flow, Flow::ExitDo)) return flow;
            while (!holds());
            return Flow::Next;
        }
        return Flow::Next;
    }

    Flow Exec1(const St& s) {
        Count(s);
        switch (s.kind) {
        case St::Assign: Assign(s); return Flow::Next;
        case St::Print: Print(s); return Flow::Next;
        case St::If:
            for (size_t c = 0; c < s.ex.size(); c++)
                if (Eval(*s.ex[c]).i) return Exec(s.blocks[c], 0);
            return s.hasElse ? Exec(s.blocks.back(), 0) : Flow::Next;
        case St::Select: return Select(s);
        case St::For: return For(s);
        case St::Do: return Do(s);
        case St::Exit: return s.exitFor ? Flow::ExitFor : Flow::ExitDo;
        case St::Goto:
            jumpTo_ = s.label;
            return Flow::Goto;
        case St::Label: return Flow::Next;
        case St::Call: Call(*s.ex[0]); return Flow::Next;
        }
        return Flow::Next;
    }

    // Runs a block from statement `from`; a GoTo to a later label of the block goes on there.
    Flow Exec(const Block& block, size_t from) {
        for (size_t k = from; k < block.size(); k++) {
            const Flow flow = Exec1(*block[k]);
            if (flow == Flow::Next) continue;
            if (flow != Flow::Goto) return flow;
            size_t target = k + 1;
            while (target < block.size() && !(block[target]->kind == St::Label && block[target]->label == jumpTo_)) target++;
            if (target == block.size()) return flow;
            k = target;
        }
        return Flow::Next;
    }

    const Program& p_;
    std::unordered_map<int, int> memberAt_;  // member variable -> its place in the record
    std::unordered_map<int, Cell> globals_;  // module variables and Static locals
    std::vector<Frame*> frames_;
    std::vector<std::pair<int, int>> calls_;  // the call expressions running, and their procedures
    std::vector<const Pinned*> pins_;  // the ByVal arguments of the calls running
    std::vector<std::string> lines_;
    std::vector<int> image_;
    int steps_ = 0;
    int jumpTo_ = -1;
};

}  // namespace

Outcome Interpret(const Program& program) { return Interpreter(program).Run(); }

}  // namespace difftest::whole
