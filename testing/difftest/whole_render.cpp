// Writes a whole program as source text, in the Vandrel dialect or in the PBasic one.
// Every binary operation is put in parentheses, so that the text means the tree whatever
// the dialect's precedence (PBasic has none).
#include <sstream>

#include "testing/difftest/whole.h"

namespace difftest::whole {
namespace {

// One Writer serves one program and one Text call: nothing empties out_ between calls. Line,
// Statement, Procedure and Records append to out_, while the helpers that return a string build
// pieces to go inside a line. The program is held by reference and must outlive the Writer.
class Writer {
public:
    explicit Writer(const Program& p) : p_(p), pbasic_(p.dialect == Dialect::PBasic) {}

    std::string Text(const std::vector<std::string>& notes, const std::vector<std::string>& expected);

private:
    const Var& V(int id) const { return p_.vars[static_cast<size_t>(id)]; }
    std::string TypeText(const Var& v) const;
    std::string Declaration(int id) const;
    std::string Literal(const Value& v) const;
    std::string ExText(const Ex& e) const;
    std::string CallText(const Ex& e) const;
    void Line(int indent, const std::string& text) { out_ << std::string(static_cast<size_t>(indent) * 4, ' ') << text << "\n"; }
    void Block(const whole::Block& b, int indent);
    void Statement(const St& s, int indent);
    void CaseLine(const std::vector<CaseLabel>& labels, int indent);
    void Procedure(const Proc& proc, int indent);
    void Records();
    std::string Operator(const std::string& op) const;

    const Program& p_;
    const bool pbasic_;
    // Procedure sets it before writing a body, because ExText writes it wherever an expression
    // names the Function's own result.
    std::string functionName_;  // the procedure being written
    std::ostringstream out_;
};

// A record's name wins over v.type. In PBasic, whatever is not a Bit, Nibble or Byte is declared
// as a Word.
std::string Writer::TypeText(const Var& v) const {
    if (v.record >= 0) return p_.records[static_cast<size_t>(v.record)].name;
    if (!pbasic_) return TypeName(v.type);
    switch (v.type) {
    case Type::Bit: return "Bit";
    case Type::Nibble: return "Nib";
    case Type::Byte: return "Byte";
    default: return "Word";
    }
}

// The alias part of a declaration: the host element where the alias starts.
std::string HostText(const Program& p, const Var& v) {
    const Var& host = p.vars[static_cast<size_t>(v.host)];
    if (!host.IsArray()) return host.name;
    // hostBit counts from the start of the host, so dividing by the element's width gives the
    // element. With width 8, lower bound 1 and hostBit 16 the alias starts at element 1 + 2 = 3.
    return host.name + "(" + std::to_string(host.lower + v.hostBit / Width(host.type)) + ")";
}

// PBasic's modifier for an alias at a bit of a Word: BIT n, NIB n or BYTE n.
std::string Modifier(const Var& v) {
    // The number counts in units of the alias's own size, so the bit offset is divided by that
    // size: hostBit 8 becomes BIT8, NIB2 or BYTE1.
    switch (v.type) {
    case Type::Bit: return "BIT" + std::to_string(v.hostBit);
    case Type::Nibble: return "NIB" + std::to_string(v.hostBit / 4);
    default: return "BYTE" + std::to_string(v.hostBit / 8);
    }
}

std::string Writer::Declaration(int id) const {
    const Var& v = V(id);
    if (pbasic_) {
        if (v.host >= 0) return v.name + " VAR " + V(v.host).name + "." + Modifier(v);
        // PBasic takes an element count where the other dialect takes both bounds.
        return v.name + " VAR " + TypeText(v) + (v.IsArray() ? "(" + std::to_string(v.count) + ")" : "");
    }
    std::string text = v.name;
    // The upper bound is inclusive, hence the - 1: lower 1 and count 4 give (1 To 4).
    if (v.IsArray()) text += "(" + std::to_string(v.lower) + " To " + std::to_string(v.lower + v.count - 1) + ")";
    text += " As " + TypeText(v);
    if (v.host >= 0) text += " Alias " + HostText(p_, v);
    return text;
}

std::string Writer::Literal(const Value& v) const {
    if (pbasic_ && v.type == Type::String) return "\"" + v.s + "\"";
    if (pbasic_ && v.type == Type::Boolean) return v.i ? "(1 = 1)" : "(1 = 0)";  // PBasic has no True and False
    return ValueText(v);
}

// The tree holds the Vandrel spellings and only PBasic needs a translation. Operators that are not
// listed pass through unchanged.
std::string Writer::Operator(const std::string& op) const {
    if (!pbasic_) return op;
    if (op == "\\") return "/";
    if (op == "Mod") return "//";
    if (op == "And") return "AND";
    if (op == "Or") return "OR";
    if (op == "Xor") return "^";
    return op;
}

std::string Writer::CallText(const Ex& e) const {
    const Proc& proc = p_.procs[static_cast<size_t>(e.proc)];
    std::string text;
    size_t first = 0;
    // A method's object travels as args[0]. It is written before the dot and left out of the
    // parentheses, so the arguments obj, 1, 2 give obj.Name(1, 2).
    if (proc.record >= 0) {
        text = ExText(*e.args[0]) + ".";
        first = 1;
    }
    text += proc.name + "(";
    // The comma test compares with first, not with 0; otherwise a method's list would begin with a
    // comma.
    for (size_t k = first; k < e.args.size(); k++) text += (k > first ? ", " : "") + ExText(*e.args[k]);
    return text + ")";
}

std::string Writer::ExText(const Ex& e) const {
    switch (e.kind) {
    case Ex::Lit: return Literal(e.lit);
    case Ex::Var: return e.var < 0 ? functionName_ : V(e.var).name;  // -1: the Function's result
    case Ex::Index: return ExText(*e.args[0]) + "(" + ExText(*e.args[1]) + ")";
    case Ex::Member: return ExText(*e.args[0]) + "." + V(e.var).name;
    // A word operator needs the space, as in (Not x); a minus sign does not, as in (-x).
    case Ex::Unary: return "(" + e.op + (e.op == "-" ? "" : " ") + ExText(*e.args[0]) + ")";
    case Ex::Binary: return "(" + ExText(*e.args[0]) + " " + Operator(e.op) + " " + ExText(*e.args[1]) + ")";
    case Ex::Lib: {
        std::string text = e.op + "(";
        for (size_t k = 0; k < e.args.size(); k++) text += (k ? ", " : "") + ExText(*e.args[k]);
        return text + ")";
    }
    case Ex::Call: return CallText(e);
    // Gives just the address operand; Statement puts READ before it and the target after it. A
    // literal offset of 0 is left out, so label D gives "D", and offset 3 gives "D + 3".
    case Ex::Read: {
        const DataBlock& d = p_.data[static_cast<size_t>(e.var)];
        if (e.args[0]->kind == Ex::Lit && e.args[0]->lit.i == 0) return d.label;
        return d.label + " + " + ExText(*e.args[0]);
    }
    }
    return "";
}

// The parameter type is qualified because inside the class the plain name Block means this method.
void Writer::Block(const whole::Block& b, int indent) {
    for (const auto& s : b) Statement(*s, indent);
}

void Writer::CaseLine(const std::vector<CaseLabel>& labels, int indent) {
    std::string text = pbasic_ ? "CASE " : "Case ";
    for (size_t k = 0; k < labels.size(); k++) {
        const CaseLabel& label = labels[k];
        if (k) text += ", ";
        switch (label.kind) {
        case CaseLabel::Value: text += ExText(*label.a); break;
        case CaseLabel::Range: text += ExText(*label.a) + (pbasic_ ? " TO " : " To ") + ExText(*label.b); break;
        // PBasic writes the comparison bare, as in CASE < 5, where the other dialect has Case Is <
        // 5.
        case CaseLabel::Is: text += (pbasic_ ? "" : "Is ") + label.op + " " + ExText(*label.a); break;
        }
    }
    Line(indent, text);
}

// Recurses through Block for nested statements, one indent level deeper each time. Conditions and
// bounds are turned into text by ExText, so the dialect matters here only for keywords and
// statement forms.
void Writer::Statement(const St& s, int indent) {
    const bool pb = pbasic_;
    switch (s.kind) {
    case St::Assign: {
        const Ex& target = *s.ex[0];
        const Ex& value = *s.ex[1];
        const std::string name = ExText(target);
        // A data read is a statement of its own in PBasic, not a value, so the assignment is
        // turned round: the target becomes the last operand. The Word modifier makes it fetch two
        // bytes instead of one.
        if (value.kind == Ex::Read) {
            Line(indent, "READ " + ExText(value) + ", " + (value.type == Type::UInteger ? "Word " : "") + name);
            return;
        }
        Line(indent, name + " = " + ExText(value));
        return;
    }
    case St::Print: {
        std::string text;
        for (size_t k = 0; k < s.ex.size(); k++) {
            const Ex& item = *s.ex[k];
            // DEBUG sends a bare number as a character code, so numbers need DEC to appear as
            // digits. Strings go out as they are.
            if (pb) text += (k ? ", " : "") + (item.type == Type::String ? ExText(item) : "DEC " + ExText(item));
            else text += (k ? "; " : "") + ExText(item);
        }
        // Debug.Print ends the line by itself; DEBUG does not, so CR is added to keep the printed
        // lines alike.
        Line(indent, pb ? "DEBUG " + text + ", CR" : "Debug.Print " + text);
        return;
    }
    case St::If:
        // Condition c guards blocks[c]. An Else has no condition, so its block is one extra at the
        // end: two conditions with an Else make three blocks.
        for (size_t c = 0; c < s.ex.size(); c++) {
            Line(indent, std::string(c == 0 ? (pb ? "IF " : "If ") : (pb ? "ELSEIF " : "ElseIf ")) + ExText(*s.ex[c]) + (pb ? " THEN" : " Then"));
            Block(s.blocks[c], indent + 1);
        }
        if (s.hasElse) {
            Line(indent, pb ? "ELSE" : "Else");
            Block(s.blocks.back(), indent + 1);
        }
        Line(indent, pb ? "ENDIF" : "End If");
        return;
    case St::Select:
        Line(indent, (pb ? "SELECT " : "Select Case ") + ExText(*s.ex[0]));
        // Laid out as for If: cases[c] goes with blocks[c], and the block of Case Else comes last.
        for (size_t c = 0; c < s.cases.size(); c++) {
            CaseLine(s.cases[c], indent);
            Block(s.blocks[c], indent + 1);
        }
        if (s.hasElse) {
            Line(indent, pb ? "CASE ELSE" : "Case Else");
            Block(s.blocks.back(), indent + 1);
        }
        Line(indent, pb ? "ENDSELECT" : "End Select");
        return;
    case St::For: {
        std::string head = (pb ? "FOR " : "For ") + V(s.var).name + " = " + ExText(*s.ex[0]) + (pb ? " TO " : " To ") + ExText(*s.ex[1]);
        // The step is optional and is present only as a third expression.
        if (s.ex.size() > 2) head += (pb ? " STEP " : " Step ") + ExText(*s.ex[2]);
        Line(indent, head);
        Block(s.blocks[0], indent + 1);
        Line(indent, pb ? "NEXT" : "Next");
        return;
    }
    case St::Do: {
        // The text is built before the form is known, so ex[0] must exist for every Do, even a
        // form that prints no condition.
        const std::string cond = ExText(*s.ex[0]);
        // The loop is written by two switches, one for the head and one for the foot. A form that
        // tests at the bottom falls to the default head, and one that tests at the top to the
        // default foot: LoopUntil gives Do ... Loop Until cond.
        switch (s.form) {
        case DoForm::DoWhile: Line(indent, (pb ? "DO WHILE " : "Do While ") + cond); break;
        case DoForm::DoUntil: Line(indent, (pb ? "DO UNTIL " : "Do Until ") + cond); break;
        case DoForm::WhileWend: Line(indent, "While " + cond); break;
        default: Line(indent, pb ? "DO" : "Do");
        }
        Block(s.blocks[0], indent + 1);
        switch (s.form) {
        case DoForm::LoopWhile: Line(indent, (pb ? "LOOP WHILE " : "Loop While ") + cond); break;
        case DoForm::LoopUntil: Line(indent, (pb ? "LOOP UNTIL " : "Loop Until ") + cond); break;
        case DoForm::WhileWend: Line(indent, "Wend"); break;
        default: Line(indent, pb ? "LOOP" : "Loop");
        }
        return;
    }
    // PBasic has one EXIT for both kinds of loop; the other dialect must say which kind it leaves.
    case St::Exit: Line(indent, pb ? "EXIT" : s.exitFor ? "Exit For" : "Exit Do"); return;
    case St::Goto: Line(indent, (pb ? "GOTO L" : "GoTo L") + std::to_string(s.label)); return;
    // Goes to out_ directly, without Line, so that it stands at the left margin. The L and number
    // must match what Goto writes.
    case St::Label: out_ << "L" << s.label << ":\n"; return;
    case St::Call:
        // A PBasic subroutine has no parameters, so just the name is written and any arguments of
        // the call are dropped.
        if (pb) Line(indent, "GOSUB " + p_.procs[static_cast<size_t>(s.ex[0]->proc)].name);
        else Line(indent, "Call " + CallText(*s.ex[0]));
        return;
    }
}

// In PBasic a procedure is a label, a body and RETURN, with no parameters or locals; Text has
// already declared every variable at the top.
void Writer::Procedure(const Proc& proc, int indent) {
    functionName_ = proc.name;
    if (pbasic_) {
        out_ << proc.name << ":\n";
        Block(proc.body, 1);
        Line(1, "RETURN");
        return;
    }
    // The main procedure is the last in p_.procs and is recognised by address, so proc must refer
    // to the element itself and not to a copy.
    const bool main = &proc == &p_.procs.back();
    std::string head = std::string(main || proc.record >= 0 ? "Public " : "Private ") + (proc.function ? "Function " : "Sub ") + proc.name + "(";
    for (size_t k = 0; k < proc.params.size(); k++) {
        const Var& v = V(proc.params[k]);
        head += (k ? ", " : "") + std::string(v.byRef ? "ByRef " : "ByVal ") + v.name + " As " + TypeText(v);
    }
    head += ")";
    if (proc.function) head += " As " + std::string(TypeName(proc.ret));
    Line(indent, head);
    for (int id : proc.locals) Line(indent + 1, std::string(V(id).kind == Var::Static ? "Static " : "Dim ") + Declaration(id));
    Block(proc.body, indent + 1);
    Line(indent, proc.function ? "End Function" : "End Sub");
}

void Writer::Records() {
    for (size_t r = 0; r < p_.records.size(); r++) {
        const Record& record = p_.records[r];
        out_ << (record.isClass ? "Class " : "Structure ") << record.name << "\n";
        for (int m : record.members) Line(1, "Public " + Declaration(m));
        // Methods live in p_.procs with the other procedures and are written here, inside their
        // record; Text skips them later by their record number.
        for (int m : record.methods) Procedure(p_.procs[static_cast<size_t>(m)], 1);
        out_ << (record.isClass ? "End Class" : "End Structure") << "\n\n";
    }
}

std::string Writer::Text(const std::vector<std::string>& notes, const std::vector<std::string>& expected) {
    // The options are written into the source as its first line, and they are the same ones that
    // the tester passes when it builds the program.
    const std::vector<std::string> options = Options(p_);
    if (!options.empty()) {
        out_ << "' vandrel:";
        for (const std::string& option : options) out_ << " " << option;
        out_ << "\n";
    }
    for (const std::string& note : notes) out_ << "' " << note << "\n";
    out_ << "' A generated whole program (seed " << p_.seed << ").\n";
    if (pbasic_) {
        out_ << "' {$STAMP BS2}\n' {$PBASIC 2.5}\n";
        // Declares all variables, whatever their kind, since PBasic has no local ones.
        for (size_t id = 0; id < p_.vars.size(); id++) out_ << Declaration(static_cast<int>(id)) << "\n";
        for (const DataBlock& d : p_.data) {
            out_ << d.label << " DATA ";
            // Word data is stored as byte pairs, low byte first, so the step is 2 and the byte
            // count must be even: 52, 18 is written as Word 4660.
            for (size_t k = 0; k < d.bytes.size(); k += d.words ? 2 : 1) {
                if (k) out_ << ", ";
                if (d.words) out_ << "Word " << (d.bytes[k] | d.bytes[k + 1] << 8);
                else out_ << d.bytes[k];
            }
            out_ << "\n";
        }
        // The main body comes first because a PBasic program runs from the top. END keeps it from
        // running on into the subroutines below.
        Block(p_.procs.back().body, 0);
        out_ << "END\n";
        for (size_t k = 0; k + 1 < p_.procs.size(); k++) Procedure(p_.procs[k], 0);
    } else {
        out_ << "Option Explicit\n\n";
        Records();
        for (size_t id = 0; id < p_.vars.size(); id++) {
            const Var& v = V(static_cast<int>(id));
            // Locals and record members share p_.vars but are declared in their procedures and
            // records, so only module variables are written here.
            if (v.kind == Var::Module) out_ << (v.isPublic ? "Public " : "Private ") << Declaration(static_cast<int>(id)) << "\n";
        }
        out_ << "\n";
        for (const Proc& proc : p_.procs)
            if (proc.record < 0) {
                Procedure(proc, 0);
                out_ << "\n";
            }
    }
    for (const std::string& line : expected) out_ << "' expect-console: " << line << "\n";
    return out_.str();
}

}  // namespace

// Only a Class asks for --objects; a program whose records are all Structures needs no option.
std::vector<std::string> Options(const Program& program) {
    if (program.dialect == Dialect::PBasic) return {"--language=pbasic"};
    for (const Record& r : program.records)
        if (r.isClass) return {"--objects"};
    return {};
}

std::string Render(const Program& program, const std::vector<std::string>& notes, const std::vector<std::string>& expected) {
    return Writer(program).Text(notes, expected);
}

}  // namespace difftest::whole
