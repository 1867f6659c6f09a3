#include "testing/difftest/subbyte.h"

#include <algorithm>
#include <functional>

namespace difftest {
namespace {

enum class SubType { Bit, Nibble, Byte, Integer, UInteger, Long };

int WidthOf(SubType t) {
    static const int widths[] = {1, 4, 8, 16, 16, 32};
    return widths[static_cast<int>(t)];
}

const char* NameOf(SubType t) {
    static const char* names[] = {"Bit", "Nibble", "Byte", "Integer", "UnsignedInteger", "Long"};
    return names[static_cast<int>(t)];
}

bool IsSub(SubType t) { return t == SubType::Bit || t == SubType::Nibble; }
uint64_t MaskOf(SubType t) { return WidthOf(t) == 32 ? 0xFFFFFFFFull : (1ull << WidthOf(t)) - 1; }

// A value of the type as the language shows it: the bits, sign-extended for the signed types.
int64_t Typed(SubType t, uint64_t bits) {
    bits &= MaskOf(t);
    if (t == SubType::Integer) return static_cast<int16_t>(bits);
    if (t == SubType::Long) return static_cast<int32_t>(bits);
    return static_cast<int64_t>(bits);
}

std::string Literal(int64_t v) { return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v); }

// A declared name: a variable with storage of its own (a root) or an alias over one,
// placed at a bit position of its root.
struct View {
    std::string name;
    SubType type;
    int count = 0;  // elements; 0 for a scalar
    int lower = 0;
    int root = 0;
    int pos = 0;  // bit position of element `lower` in the root
    bool alias = false;
};

// The bits of a root, each known to be written or not.
struct Bits {
    std::vector<bool> value, written;
};

// An expression's text and the value the language gives it (before any wrap on a store).
struct Term {
    std::string text;
    int64_t value = 0;
    bool literal = false;
};

// What every maker of a case draws from and writes to: the dice, the item's names and the
// case's text.
class CaseBase {
public:
    CaseBase(std::mt19937_64& rng, int id) : rng_(rng), id_(id), prefix_("s" + std::to_string(id)) {}

protected:
    uint64_t Pick(uint64_t n) { return n ? rng_() % n : 0; }
    bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }
    std::string Source(SubType t, int64_t& value);
    // A name of the item's own for its next Sub or Function.
    std::string ProcName(const char* kind) { return kind + std::to_string(id_) + "_" + std::to_string(procs_++); }

    std::mt19937_64& rng_;
    const int id_;
    const std::string prefix_;
    int procs_ = 0, sources_ = 0;
    SubByteCase c_;
};

class CaseMaker : CaseBase {
public:
    using CaseBase::CaseBase;
    SubByteCase Make();

private:
    void Declare(const View& v, const std::string& alias);
    void MakeRoot();
    bool TryAlias();
    void FillLoop();
    void Step();
    void Print();

    // The model of the bits.
    int BitOf(const View& v, int element) const { return v.pos + element * WidthOf(v.type); }
    bool Written(const View& v, int element) const;
    uint64_t Read(const View& v, int element) const;
    void Write(const View& v, int element, uint64_t value);

    // Texts of accesses and expressions.
    std::string Access(const View& v, int element, bool varying) const;
    bool PickRead(SubType t, const View*& v, int& element);
    Term Read(SubType t);
    Term SubExpr(SubType t, int depth);

    bool module_ = false;
    std::vector<View> views_;
    Bits bits_;
};

bool CaseMaker::Written(const View& v, int element) const {
    for (int b = 0; b < WidthOf(v.type); b++)
        if (!bits_.written[BitOf(v, element) + b]) return false;
    return true;
}

uint64_t CaseMaker::Read(const View& v, int element) const {
    uint64_t bits = 0;
    for (int b = 0; b < WidthOf(v.type); b++)
        if (bits_.value[BitOf(v, element) + b]) bits |= 1ull << b;
    return bits;
}

void CaseMaker::Write(const View& v, int element, uint64_t value) {
    for (int b = 0; b < WidthOf(v.type); b++) {
        bits_.value[BitOf(v, element) + b] = (value >> b) & 1;
        bits_.written[BitOf(v, element) + b] = true;
    }
}

// An element as the program names it: by a constant, or by an index known at run time.
std::string CaseMaker::Access(const View& v, int element, bool varying) const {
    if (!v.count) return v.name;
    const int index = v.lower + element;
    if (!varying) return v.name + "(" + std::to_string(index) + ")";
    return v.name + "(sbIndex + " + std::to_string(index) + ")";
}

void CaseMaker::Declare(const View& v, const std::string& alias) {
    std::string text = (module_ ? "Private " : "Dim ") + v.name;
    if (v.count) text += "(" + std::to_string(v.lower) + " To " + std::to_string(v.lower + v.count - 1) + ")";
    text += std::string(" As ") + NameOf(v.type) + alias;
    (module_ ? c_.moduleLines : c_.localLines).push_back(text);
}

// The variable that holds the bits: a Bit or Nibble scalar or array, or a wider one.
void CaseMaker::MakeRoot() {
    module_ = Chance(40);
    c_.features.insert(module_ ? "module" : "local");
    View v;
    v.name = prefix_ + "a";
    switch (Pick(8)) {
    case 0: v.type = SubType::Bit; break;
    case 1: v.type = SubType::Nibble; break;
    case 2: v.type = SubType::Bit; v.count = 8 + static_cast<int>(Pick(17)); break;
    case 3: v.type = SubType::Nibble; v.count = 2 + static_cast<int>(Pick(7)); break;
    case 4: v.type = SubType::Byte; v.count = 2 + static_cast<int>(Pick(3)); break;
    case 5: v.type = SubType::UInteger; break;
    case 6: v.type = SubType::Integer; break;
    default: v.type = SubType::Long; break;
    }
    if (v.count) v.lower = static_cast<int>(Pick(2));
    const int size = WidthOf(v.type) * std::max(v.count, 1);
    bits_.value.assign(size, false);
    bits_.written.assign(size, false);
    c_.features.insert(std::string(NameOf(v.type)) + (v.count ? " array" : ""));
    Declare(v, "");
    views_.push_back(v);
}

// An alias over a view already declared, whole or on one of its elements, that lies inside
// the root and on the boundary its type asks for, counted in the root and in its host.
bool CaseMaker::TryAlias() {
    const View& host = views_[Pick(views_.size())];
    View v;
    v.alias = true;
    v.name = prefix_ + static_cast<char>('a' + views_.size());
    v.type = static_cast<SubType>(Pick(6));
    int at = host.pos;
    std::string target = host.name;
    if (host.count && Chance(60)) {
        const int element = static_cast<int>(Pick(host.count));
        at = BitOf(host, element);
        target = Access(host, element, false);
    }
    if (Chance(40)) {
        v.count = IsSub(v.type) ? 2 + static_cast<int>(Pick(7)) : 2;
        v.lower = static_cast<int>(Pick(2));
    }
    v.pos = at;
    const int end = at + WidthOf(v.type) * std::max(v.count, 1);
    if (end > static_cast<int>(bits_.value.size())) return false;
    // The boundary holds both in the whole storage and in the host the alias names.
    for (const int offset : {at, at - host.pos}) {
        if (v.type == SubType::Nibble && offset % 4) return false;
        if (!IsSub(v.type) && offset % 8) return false;
    }
    c_.features.insert(std::string("alias ") + NameOf(v.type) + (v.count ? " array" : ""));
    if (target != host.name) c_.features.insert("alias on element");
    if (host.alias) c_.features.insert("alias on alias");
    Declare(v, " Alias " + target);
    views_.push_back(v);
    return true;
}

// Every element of the root set in a loop, so that the other names read known bits.
void CaseMaker::FillLoop() {
    const View& root = views_[0];
    const int64_t a = static_cast<int64_t>(1 + Pick(20)), b = static_cast<int64_t>(Pick(100));
    const char* convert = root.type == SubType::Bit ? "CBit" : root.type == SubType::Nibble ? "CNibble" : "CByte";
    if (!root.count) {
        const uint64_t value = rng_();
        Write(root, 0, value);
        c_.body.push_back(root.name + " = " + Literal(Typed(root.type, value)));
        return;
    }
    c_.features.insert("varying index");
    c_.localLines.push_back("Dim j As Integer");
    c_.body.push_back("For j = " + std::to_string(root.lower) + " To " + std::to_string(root.lower + root.count - 1));
    c_.body.push_back("    " + root.name + "(j) = " + convert + "(j * " + std::to_string(a) + " + " +
                      std::to_string(b) + ")");
    c_.body.push_back("Next");
    for (int e = 0; e < root.count; e++) Write(root, e, static_cast<uint64_t>((root.lower + e) * a + b));
}

// A view element of the type whose bits are all known.
bool CaseMaker::PickRead(SubType t, const View*& v, int& element) {
    std::vector<std::pair<const View*, int>> known;
    for (const View& view : views_)
        if (view.type == t)
            for (int e = 0; e < std::max(view.count, 1); e++)
                if (Written(view, e)) known.push_back({&view, e});
    if (known.empty()) return false;
    std::tie(v, element) = known[Pick(known.size())];
    return true;
}

Term CaseMaker::Read(SubType t) {
    const View* v;
    int element;
    Term term;
    if (!PickRead(t, v, element)) return term;
    const bool varying = v->count && Chance(50);
    if (varying) c_.features.insert("varying index");
    term.text = Access(*v, element, varying);
    term.value = Typed(t, Read(*v, element));
    return term;
}

// A Byte the program gets at run time, as a value of the sub-byte type.
std::string CaseBase::Source(SubType t, int64_t& value) {
    const std::string name = "sbS" + std::to_string(id_) + "_" + std::to_string(sources_++);
    const uint64_t byte = Pick(256);
    c_.moduleLines.push_back("Private " + name + " As Byte");
    c_.setUpLines.push_back(name + " = " + std::to_string(byte));
    value = static_cast<int64_t>(byte & MaskOf(t));
    return std::string(t == SubType::Bit ? "CBit(" : "CNibble(") + name + ")";
}

// An expression of the sub-byte type of operators that commute with the wrap (+, -, *,
// the bitwise ones), so that only its store wraps it. A literal always stands beside an
// operand of the type.
Term CaseMaker::SubExpr(SubType t, int depth) {
    if (depth == 0 || Chance(30)) {
        Term leaf;
        const int kind = static_cast<int>(Pick(3));
        if (kind == 0) leaf = Read(t);
        if (kind == 1 || leaf.text.empty()) leaf.text = Source(t, leaf.value);
        return leaf;
    }
    static const char* ops[] = {"+", "-", "*", "And", "Or", "Xor", "Not", "-"};
    const int op = static_cast<int>(Pick(t == SubType::Nibble ? 8 : 7));
    Term e;
    if (op >= 6) {
        const Term a = SubExpr(t, depth - 1);
        e.text = std::string("(") + (op == 6 ? "Not " : "-") + a.text + ")";
        e.value = static_cast<int64_t>((op == 6 ? ~static_cast<uint64_t>(a.value) : 0 - static_cast<uint64_t>(a.value)) &
                                       MaskOf(t));
        return e;
    }
    Term a = SubExpr(t, depth - 1), b;
    if (Chance(40)) {
        b.value = static_cast<int64_t>(Pick(MaskOf(t) + 1));
        b.text = std::to_string(b.value);
        if (Chance(50)) std::swap(a, b);
    } else {
        b = SubExpr(t, depth - 1);
    }
    e.text = "(" + a.text + " " + ops[op] + " " + b.text + ")";
    switch (op) {
    case 0: e.value = a.value + b.value; break;
    case 1: e.value = a.value - b.value; break;
    case 2: e.value = a.value * b.value; break;
    case 3: e.value = a.value & b.value; break;
    case 4: e.value = a.value | b.value; break;
    default: e.value = a.value ^ b.value; break;
    }
    return e;
}

// One statement: an assignment to a sub-byte element (one more or one less, or an
// expression), a wider one, a call by reference, or a store of a Function's result.
void CaseMaker::Step() {
    const View& v = views_[Pick(views_.size())];
    const int element = static_cast<int>(Pick(std::max(v.count, 1)));
    const bool varying = v.count && Chance(50);
    const std::string target = Access(v, element, varying);
    if (varying) c_.features.insert("varying index");
    const int form = static_cast<int>(Pick(4));
    // by reference: only a whole byte-aligned variable or an element named by constants
    if (form == 0 && BitOf(v, element) % 8 == 0 && Written(v, element)) {
        const std::string name = ProcName("SBR");
        const uint64_t c = 1 + Pick(IsSub(v.type) ? MaskOf(v.type) : 200);
        static const char* ops[] = {"p + ", "p - ", "p Xor ", "Not p"};
        const int op = static_cast<int>(Pick(4));
        const uint64_t old = Read(v, element);
        const uint64_t now = op == 0 ? old + c : op == 1 ? old - c : op == 2 ? old ^ c : ~old;
        const std::string body = std::string(ops[op]) + (op == 3 ? "" : std::to_string(c));
        c_.procedures += "Private Sub " + name + "(ByRef p As " + NameOf(v.type) + ")\n    p = " + body + "\nEnd Sub\n\n";
        c_.body.push_back("Call " + name + "(" + Access(v, element, false) + ")");
        c_.features.insert(std::string("ByRef ") + NameOf(v.type));
        Write(v, element, now);
        return;
    }
    if (!IsSub(v.type)) {
        const uint64_t value = form == 1 ? Pick(256) : rng_();
        c_.body.push_back(target + " = " + Literal(Typed(v.type, value)));
        Write(v, element, value);
        return;
    }
    if (form == 1 && Written(v, element)) {
        // one more or one less: the wrap at the type's end
        static const char* steps[] = {" + 1", " - 1"};
        const int s = static_cast<int>(Pick(3));
        const uint64_t old = Read(v, element);
        c_.body.push_back(target + " = " + (s == 2 ? "1 + " + target : target + steps[s]));
        c_.features.insert("step");
        Write(v, element, s == 1 ? old - 1 : old + 1);
        return;
    }
    if (form == 2) {
        const Term arg = Read(v.type);
        if (!arg.text.empty()) {
            const std::string name = ProcName("SBF");
            const uint64_t c = Pick(MaskOf(v.type) + 1);
            c_.procedures += "Private Function " + name + "(ByVal p As " + NameOf(v.type) + ") As " +
                             NameOf(v.type) + "\n    " + name + " = p + " + std::to_string(c) + "\nEnd Function\n\n";
            c_.body.push_back(target + " = " + name + "(" + arg.text + ")");
            c_.features.insert("ByVal function");
            Write(v, element, static_cast<uint64_t>(arg.value) + c);
            return;
        }
    }
    const Term value = SubExpr(v.type, 1 + static_cast<int>(Pick(2)));
    c_.body.push_back(target + " = " + value.text);
    Write(v, element, static_cast<uint64_t>(value.value));
}

// The value line: a few names read back, alone or compared, or two nibbles in a byte.
void CaseMaker::Print() {
    std::vector<std::string> pieces, shown;
    for (int n = 1 + static_cast<int>(Pick(3)); n > 0; n--) {
        const View& v = views_[Pick(views_.size())];
        const Term a = Read(v.type);
        if (a.text.empty()) continue;
        const int form = IsSub(v.type) ? static_cast<int>(Pick(4)) : 0;
        const Term b = form ? Read(v.type) : Term();
        if (form == 1 && !b.text.empty()) {
            static const char* ops[] = {"=", "<>", "<", ">", "<=", ">="};
            const int op = static_cast<int>(Pick(6));
            const bool r = op == 0 ? a.value == b.value : op == 1 ? a.value != b.value : op == 2 ? a.value < b.value
                         : op == 3 ? a.value > b.value : op == 4 ? a.value <= b.value : a.value >= b.value;
            pieces.push_back("CStr(" + a.text + " " + ops[op] + " " + b.text + ")");
            shown.push_back(r ? "True" : "False");
        } else if (form == 2 && !b.text.empty()) {
            pieces.push_back("CStr(CByte(" + a.text + ") * 16 + CByte(" + b.text + "))");
            shown.push_back(std::to_string(a.value * 16 + b.value));
        } else {
            pieces.push_back(Chance(50) ? "CStr(" + a.text + ")" : a.text);
            shown.push_back(std::to_string(a.value));
        }
    }
    for (size_t i = 0; i < pieces.size(); i++) {
        c_.printed += (i ? "; \" \"; " : "") + pieces[i];
        c_.expected += (i ? " " : "") + shown[i];
    }
}

SubByteCase CaseMaker::Make() {
    MakeRoot();
    for (int n = static_cast<int>(Pick(4)), tries = 0; n > 0 && tries < 30; tries++)
        if (TryAlias()) n--;
    if (Chance(70)) FillLoop();
    for (int n = 2 + static_cast<int>(Pick(4)); n > 0; n--) Step();
    Print();
    while (c_.printed.empty()) {
        Step();
        Print();
    }
    return std::move(c_);
}

// ---- Structures ----

// A member of the structure case. Each member starts a byte of its own, so an element of a
// Bit or Nibble array member that starts a byte may be passed by reference; the model keeps
// each element's value.
struct Member {
    Member(std::string p, SubType t, int n = 0)
        : path(std::move(p)), type(t), count(n), value(std::max(n, 1), 0), written(std::max(n, 1), false) {}
    std::string path;  // as written after the structure: "b", or "u.f" inside the inner one
    SubType type;
    int count;         // elements; 0 for a scalar
    std::vector<int64_t> value;
    std::vector<bool> written;
};

// Bit, Nibble and Byte members of a structure (and of a structure inside it), written
// directly, through the structure passed by reference, and through their elements passed by
// reference, also on from inside a Sub that has the structure by reference; read back
// directly and through a Function that has the structure by reference.
class StructMaker : CaseBase {
public:
    using CaseBase::CaseBase;
    SubByteCase Make();

private:
    void DeclareTypes();
    void DeclareVariable();
    void Fill(Member& m);
    std::string Element(const std::string& owner, const Member& m, int element, bool varying) const;
    bool PickWritten(const Member*& m, int& element);
    bool PassableElement(const Member& m, int element) const;
    std::string Change(const std::string& target, Member& m, int element);
    void Direct();
    void ByReference();
    void ElementByReference();
    std::string ElementSub(Member& m, int element);
    void Print();

    std::string type_, var_;
    std::vector<Member> members_;
};

void StructMaker::DeclareTypes() {
    type_ = "SBT" + std::to_string(id_);
    members_ = {{"h", SubType::Byte},
                {"b", SubType::Bit, 8 + static_cast<int>(Pick(13))},
                {"o", SubType::Bit},
                {"n", SubType::Nibble},
                {"q", SubType::Nibble, 2 + static_cast<int>(Pick(5))},
                {"t", SubType::Byte}};
    std::shuffle(members_.begin(), members_.end(), rng_);
    std::vector<std::string>& lines = c_.moduleLines;
    const bool inner = Chance(50);
    if (inner) {
        const std::string name = "SBU" + std::to_string(id_);
        const int flags = 9 + static_cast<int>(Pick(8));
        lines.insert(lines.end(), {"Structure " + name, "    Public pad As Byte",
                                   "    Public f(0 To " + std::to_string(flags - 1) + ") As Bit",
                                   "    Public x As Nibble", "End Structure"});
        members_.push_back({"u.pad", SubType::Byte});
        members_.push_back({"u.f", SubType::Bit, flags});
        members_.push_back({"u.x", SubType::Nibble});
        c_.features.insert("structure in structure");
    }
    lines.push_back("Structure " + type_);
    for (const Member& m : members_) {
        if (m.path.find('.') != std::string::npos) continue;
        const std::string bounds = m.count ? "(0 To " + std::to_string(m.count - 1) + ")" : "";
        lines.push_back("    Public " + m.path + bounds + " As " + NameOf(m.type));
    }
    if (inner) lines.push_back("    Public u As SBU" + std::to_string(id_));
    lines.push_back("End Structure");
}

// The structure: a variable of its own, local or of the module, or an element of an array.
void StructMaker::DeclareVariable() {
    const bool module = Chance(40);
    const bool array = Chance(40);
    const std::string name = prefix_ + (array ? "v" : "r");
    const std::string text = name + (array ? "(1 To 2)" : "") + " As " + type_;
    if (module)
        c_.moduleLines.push_back("Private " + text);
    else
        c_.localLines.push_back("Dim " + text);
    var_ = array ? name + (Chance(50) ? "(2)" : "(sbIndex + 2)") : name;
    c_.features.insert(std::string("structure ") + (module ? "module" : "local") + (array ? " array" : ""));
}

std::string StructMaker::Element(const std::string& owner, const Member& m, int element, bool varying) const {
    std::string text = owner + "." + m.path;
    if (!m.count) return text;
    return text + (varying ? "(sbIndex + " : "(") + std::to_string(element) + ")";
}

// Every element of an array member set in a loop, the scalars by literals.
void StructMaker::Fill(Member& m) {
    const int64_t mask = static_cast<int64_t>(MaskOf(m.type));
    if (!m.count) {
        m.value[0] = static_cast<int64_t>(Pick(mask + 1));
        m.written[0] = true;
        c_.body.push_back(Element(var_, m, 0, false) + " = " + std::to_string(m.value[0]));
        return;
    }
    const int64_t a = static_cast<int64_t>(1 + Pick(9)), b = static_cast<int64_t>(Pick(20));
    const char* convert = m.type == SubType::Bit ? "CBit" : m.type == SubType::Nibble ? "CNibble" : "CByte";
    if (std::find(c_.localLines.begin(), c_.localLines.end(), "Dim j As Integer") == c_.localLines.end())
        c_.localLines.push_back("Dim j As Integer");
    c_.body.push_back("For j = 0 To " + std::to_string(m.count - 1));
    c_.body.push_back("    " + var_ + "." + m.path + "(j) = " + convert + "(j * " + std::to_string(a) + " + " +
                      std::to_string(b) + ")");
    c_.body.push_back("Next");
    for (int e = 0; e < m.count; e++) {
        m.value[e] = (e * a + b) & mask;
        m.written[e] = true;
    }
}

bool StructMaker::PickWritten(const Member*& m, int& element) {
    std::vector<std::pair<const Member*, int>> known;
    for (const Member& member : members_)
        for (int e = 0; e < std::max(member.count, 1); e++)
            if (member.written[e]) known.push_back({&member, e});
    if (known.empty()) return false;
    std::tie(m, element) = known[Pick(known.size())];
    return true;
}

// A scalar member, or an element that starts a byte of its member.
bool StructMaker::PassableElement(const Member& m, int element) const {
    return element * WidthOf(m.type) % 8 == 0;
}

// A new value for an element: a literal, or one more, or its bits flipped; the text of the
// store and the model's value.
std::string StructMaker::Change(const std::string& target, Member& m, int element) {
    const int64_t mask = static_cast<int64_t>(MaskOf(m.type));
    const int64_t old = m.value[element];
    const int form = m.written[element] ? static_cast<int>(Pick(3)) : 0;
    int64_t now = static_cast<int64_t>(Pick(mask + 1));
    std::string text = target + " = " + std::to_string(now);
    if (form == 1 && m.type != SubType::Byte) {
        now = (old + 1) & mask;  // the wrap at the type's end
        text = target + " = " + target + " + 1";
    } else if (form >= 1) {
        const int64_t c = 1 + static_cast<int64_t>(Pick(mask));
        now = (old ^ c) & mask;
        text = target + " = " + target + " Xor " + std::to_string(c);
    }
    m.value[element] = now;
    m.written[element] = true;
    return text;
}

void StructMaker::Direct() {
    Member& m = members_[Pick(members_.size())];
    const int element = static_cast<int>(Pick(std::max(m.count, 1)));
    const bool varying = m.count && Chance(50);
    c_.body.push_back(Change(Element(var_, m, element, varying), m, element));
}

// A Sub that has the structure by reference changes one or two members, and may pass an
// element of one on by reference.
void StructMaker::ByReference() {
    const std::string name = ProcName("SBP");
    std::string body;
    int index = 0;
    for (int n = 1 + static_cast<int>(Pick(2)); n > 0; n--) {
        Member& m = members_[Pick(members_.size())];
        const int element = static_cast<int>(Pick(std::max(m.count, 1)));
        if (m.count && Chance(50)) {
            index = element;  // the element named by the Sub's parameter
            body += "    " + Change("p." + m.path + "(k)", m, element) + "\n";
            break;
        }
        if (PassableElement(m, element) && Chance(40)) {
            const std::string sub = ElementSub(m, element);
            body += "    Call " + sub + "(" + Element("p", m, element, false) + ")\n";
            c_.features.insert("element by reference through a reference");
        } else {
            body += "    " + Change(Element("p", m, element, false), m, element) + "\n";
        }
    }
    c_.procedures += "Private Sub " + name + "(ByRef p As " + type_ + ", ByVal k As Integer)\n" + body + "End Sub\n\n";
    c_.body.push_back("Call " + name + "(" + var_ + ", " + std::to_string(index) + ")");
    c_.features.insert("structure by reference");
}

// A Sub that has one element by reference changes it; the model's value is changed with it.
std::string StructMaker::ElementSub(Member& m, int element) {
    const std::string name = ProcName("SBE");
    c_.procedures += "Private Sub " + name + "(ByRef e As " + NameOf(m.type) + ")\n    " +
                     Change("e", m, element) + "\nEnd Sub\n\n";
    c_.features.insert(std::string("member ") + NameOf(m.type) + " by reference");
    return name;
}

void StructMaker::ElementByReference() {
    Member& m = members_[Pick(members_.size())];
    const int element = static_cast<int>(Pick(std::max(m.count, 1)));
    if (!PassableElement(m, element)) return Direct();
    c_.body.push_back("Call " + ElementSub(m, element) + "(" + Element(var_, m, element, false) + ")");
}

// The value line: elements read directly, or two read through the structure by reference.
void StructMaker::Print() {
    std::vector<std::string> pieces, shown;
    for (int n = 1 + static_cast<int>(Pick(3)); n > 0; n--) {
        const Member *a, *b;
        int ea, eb;
        if (!PickWritten(a, ea) || !PickWritten(b, eb)) break;
        if (Chance(30)) {
            const std::string name = ProcName("SBG");
            c_.procedures += "Private Function " + name + "(ByRef p As " + type_ + ") As Long\n    " + name +
                             " = CLng(" + Element("p", *a, ea, false) + ") * 256 + CLng(" +
                             Element("p", *b, eb, false) + ")\nEnd Function\n\n";
            pieces.push_back("CStr(" + name + "(" + var_ + "))");
            shown.push_back(std::to_string(a->value[ea] * 256 + b->value[eb]));
            c_.features.insert("structure read by reference");
        } else {
            pieces.push_back("CStr(" + Element(var_, *a, ea, a->count && Chance(50)) + ")");
            shown.push_back(std::to_string(a->value[ea]));
        }
    }
    for (size_t i = 0; i < pieces.size(); i++) {
        c_.printed += (i ? "; \" \"; " : "") + pieces[i];
        c_.expected += (i ? " " : "") + shown[i];
    }
}

SubByteCase StructMaker::Make() {
    DeclareTypes();
    DeclareVariable();
    for (Member& m : members_)
        if (Chance(60)) Fill(m);
    for (int n = 3 + static_cast<int>(Pick(5)); n > 0; n--) {
        switch (Pick(3)) {
        case 0: Direct(); break;
        case 1: ByReference(); break;
        default: ElementByReference(); break;
        }
    }
    Print();
    while (c_.printed.empty()) {
        Direct();
        Print();
    }
    return std::move(c_);
}

}  // namespace

SubByteCase MakeSubByteCase(std::mt19937_64& rng, int id) {
    if (rng() % 4 == 0) return StructMaker(rng, id).Make();
    return CaseMaker(rng, id).Make();
}

}  // namespace difftest
