// PBasic names: the BS2 register file and constants, the variable modifiers and the
// terms that name variables with modifiers.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/core/compiler.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/model/alias.h"
#include "compiler/model/constant.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/unary.h"

namespace {

struct PBasicName {
    const char* name;
    int32_t typeToken;
    uint16_t value;
};

// Constants of the debug terminal and the shift modes, sorted by name.
constexpr PBasicName Constants[] = {
    {"BELL", PbWord, 7},      {"BKSP", PbWord, 8},     {"BRIGHT", PbWord, 22},
    {"CLRDN", PbWord, 12},    {"CLREOL", PbWord, 11},  {"CLS", PbWord, 0},
    {"CR", PbWord, 13},       {"CRSRDN", PbWord, 6},   {"CRSRLF", PbWord, 3},
    {"CRSRRT", PbWord, 4},    {"CRSRUP", PbWord, 5},   {"CRSRX", PbWord, 14},
    {"CRSRXY", PbWord, 2},    {"CRSRY", PbWord, 15},   {"DIM", PbWord, 30},
    {"HOME", PbWord, 1},      {"LF", PbWord, 10},      {"LIGHTSON", PbWord, 20},
    {"LSBFIRST", PbWord, 0},  {"LSBPOST", PbWord, 3},  {"LSBPRE", PbWord, 1},
    {"MSBFIRST", PbWord, 1},  {"MSBPOST", PbWord, 2},  {"MSBPRE", PbWord, 0},
    {"TAB", PbWord, 9},       {"UNITOFF", PbWord, 26}, {"UNITON", PbWord, 18},
    {"UNITSOFF", PbWord, 28},
};

// The register file: words, bytes, nibbles and bits of INS, OUTS, DIRS and W0 to W12.
// The low byte of the value is the address, the high byte a bit or nibble's position.
struct Register {
    std::string name;
    int32_t typeToken;
    uint16_t value;
};

const Register* FindRegister(const char* name) {
    static const std::vector<Register> registers = [] {
        std::vector<Register> rows;
        const char* ports[] = {"IN", "OUT", "DIR"};
        for (int port = 0; port < 3; port++) {
            const uint16_t address = static_cast<uint16_t>(2 * port);
            const std::string p = ports[port];
            rows.push_back({p == "IN" ? "INS" : p + "S", PbWord, address});
            rows.push_back({p + "L", PbByte, address});
            rows.push_back({p + "H", PbByte, static_cast<uint16_t>(address + 1)});
            for (int nib = 0; nib < 4; nib++)
                rows.push_back({p + static_cast<char>('A' + nib), PbNib,
                                static_cast<uint16_t>(address | (nib * 4) << 8)});
            for (int bit = 0; bit < 16; bit++)
                rows.push_back(
                    {p + std::to_string(bit), PbBit, static_cast<uint16_t>(address | bit << 8)});
        }
        for (int w = 0; w <= 12; w++)
            rows.push_back({"W" + std::to_string(w), PbWord, static_cast<uint16_t>(6 + 2 * w)});
        for (int b = 0; b <= 25; b++)
            rows.push_back({"B" + std::to_string(b), PbByte, static_cast<uint16_t>(6 + b)});
        return rows;
    }();
    for (const Register& row : registers)
        if (CompareNoCase(row.name.c_str(), name) == 0) return &row;
    return nullptr;
}

// Modifier kinds.
enum ModifierKind : int32_t {
    ModBit = 0,
    ModNib = 1,
    ModByte = 2,
    ModLowBit = 3,
    ModHighBit = 4,
    ModLowNib = 5,
    ModHighNib = 6,
    ModLowByte = 7,
    ModHighByte = 8,
};

struct Modifier {
    const char* name;
    int32_t kind;
    int32_t index;
};

bool FindModifier(const char* text, Modifier& out) {
    static const Modifier named[] = {
        {"BYTE0", ModByte, 0},        {"BYTE1", ModByte, 1},      {"HIGHBIT", ModHighBit, 0},
        {"HIGHBYTE", ModHighByte, 0}, {"HIGHNIB", ModHighNib, 0}, {"LOWBIT", ModLowBit, 0},
        {"LOWBYTE", ModLowByte, 0},   {"LOWNIB", ModLowNib, 0},   {"NIB0", ModNib, 0},
        {"NIB1", ModNib, 1},          {"NIB2", ModNib, 2},        {"NIB3", ModNib, 3},
    };
    for (const Modifier& row : named)
        if (CompareNoCase(row.name, text) == 0) return out = row, true;
    for (int bit = 0; bit < 16; bit++) {
        const std::string name = "BIT" + std::to_string(bit);
        if (CompareNoCase(name.c_str(), text) == 0) return out = {"BIT", ModBit, bit}, true;
    }
    return false;
}

int32_t ModifierSize(int32_t kind) {
    switch (kind) {
    case ModBit:
    case ModLowBit:
    case ModHighBit: return 1;
    case ModNib:
    case ModLowNib:
    case ModHighNib: return 4;
    default: return 8;
    }
}

int32_t SizeType(int32_t bits) {
    return bits == 1 ? DtypeBit : bits == 4 ? DtypeNibble : DtypeByte;
}

}  // namespace

namespace {

// The word of the port register at the address (INS, OUTS or DIRS), made once.
Variable* PortWord(Block* block, uint32_t address, SymTab* table) {
    static const char* const words[] = {"INS", "OUTS", "DIRS"};
    const char* name = words[(address / 2) % 3];
    Symbol* found = table->Lookup(name);
    if (!found) found = FindPBasicBuiltIn(block, name, table);
    return AsVariable(found);
}

}  // namespace

Symbol* FindPBasicBuiltIn(Block* block, const char* name, SymTab* table) {
    if (!name || !*name || !table) return nullptr;
    Symbol* made = nullptr;
    for (const PBasicName& row : Constants) {
        if (CompareNoCase(row.name, name) != 0) continue;
        made = new Constant(row.name, PBasicTypeOf(row.typeToken),
                            ExprTerm::NewUnsignedInteger(block, row.value), block);
        break;
    }
    if (!made) {
        const Register* row = FindRegister(name);
        if (!row) return nullptr;
        const int32_t type = PBasicTypeOf(row->typeToken);
        const uint32_t address = row->value & 0xFF;
        auto* module = dynamic_cast<ModulePBasic*>(block->GetModule());
        Variable* registers = module ? module->RegisterFile() : nullptr;
        if (!registers) return nullptr;
        if (type == DtypeBit || type == DtypeNibble) {
            // A Bit or Nibble register is bits of its port's word, as a modifier names them.
            Variable* port = PortWord(block, address, table);
            if (!port) return nullptr;
            made = new Alias(row->name.c_str(), type, port, row->value >> 8, module);
        } else {
            made = new Alias(row->name.c_str(), type, registers, 8 * address, module);
        }
    }
    if (table->Add(made)) return made;
    delete made;
    return nullptr;
}

int32_t PBasicError(Module* module, uint32_t line, const char* format, ...) {
    if (!module) return 1;
    va_list args;
    va_start(args, format);
    module->VMessage(line, MsgError, format, args);
    va_end(args);
    return 1;
}

namespace {

// The bits of a variable that modifiers split.
uint32_t BitsOf(int32_t type) {
    switch (type) {
    case DtypeByte: return 8;
    case DtypeUInt: return 16;
    case DtypeBit: return 1;
    case DtypeNibble: return 4;
    default: ThrowInternal("unsupported alias base type");
    }
}

}  // namespace

int32_t ApplyPBasicModifiers(Symbol* base, const char* text, uint32_t& bitOffset, int32_t& type,
                             Module* module, uint32_t line) {
    auto size = static_cast<int32_t>(BitsOf(base->DataType()));
    int32_t errors = 0;
    uint32_t offset = 0;
    const char* part = std::strchr(text, '.');
    type = base->DataType();
    while (part) {
        part++;
        const char* end = std::strchr(part, '.');
        std::string name(part, end ? static_cast<size_t>(end - part) : std::strlen(part));
        if (name.size() > 49) name.resize(49);
        part = end;
        Modifier modifier{};
        if (name.empty()) {
            errors += PBasicError(module, line, "missing modifier in \"%s\".", text);
            continue;
        }
        if (!FindModifier(name.c_str(), modifier)) {
            errors += PBasicError(module, line, "unrecognized modifier \"%s\".", name.c_str());
            continue;
        }
        const int32_t newSize = ModifierSize(modifier.kind);
        int32_t index = modifier.index;
        if (modifier.kind == ModHighBit) index = (size - 1) & 15;
        if (modifier.kind == ModHighNib) index = (size / 4 - 1) & 3;
        if (modifier.kind == ModHighByte) index = (size / 8 - 1) & 1;
        if (newSize >= size) {
            errors +=
                PBasicError(module, line, "modifiers must applied in decreasing size order \"%s\".",
                            name.c_str());
            continue;
        }
        offset = static_cast<uint32_t>(size) * offset / static_cast<uint32_t>(newSize) +
                 static_cast<uint32_t>(index);
        size = newSize;
        type = SizeType(size);
    }
    bitOffset = offset * static_cast<uint32_t>(size);
    return errors;
}

// ---- Terms ----

ExprTermPBasic::ExprTermPBasic(Block* block, const char* name, ExprList* args) : ExprTerm(block) {
    termClass = TermName;
    dataType = TermName;
    SetText(name, true, -1);
    arguments = args;
}

ExprTermPBasic::ExprTermPBasic(const ExprTermPBasic& other)
    : ExprTerm(other),
      modifiersFailed(other.modifiersFailed),
      implicitIndex(other.implicitIndex),
      indexAdded(other.indexAdded) {}

ExprTermPBasic::~ExprTermPBasic() = default;

Expression* ExprTermPBasic::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

// An unindexed variable name stands for its element 0; a dotted name names bits of its base.
namespace {

bool BuildsNative(Block* block) {
    Compiler* compiler = block ? block->GetCompiler() : nullptr;
    return compiler && compiler->TargetIsNative();
}

}  // namespace

int32_t ExprTermPBasic::InferType(int32_t mode) {
    int32_t errors = 0;
    const char* name = Text();
    const char* dot = name ? std::strchr(name, '.') : nullptr;
    if (termClass == TermName && implicitIndex && !arguments) {
        ExprTerm* zero = ExprTerm::NewUnsignedInteger(block, 0);
        zero->SetLine(line);
        arguments = new ExprList(zero);
        indexAdded = true;
    }
    if (termClass == TermName && dot && dot[1])
        errors = BindModifiers(name);
    else
        errors = ExprTerm::InferType(mode);
    if (!errors) errors = BindIndexedAlias();
    // C names a variable that is no array alone: the index serves the VM's access.
    Variable* variable = VariableOf();
    if (!errors && indexAdded && variable && !variable->IsArray() && BuildsNative(block)) {
        delete arguments;
        arguments = nullptr;
        indexAdded = false;
        if (termClass == TermArrayRef) termClass = TermVarRef;
    }
    return errors;
}

// A truth value stored as a number is 1 or 0, as C's comparisons give it; an index on a
// Byte or Word that is no array counts elements of its size from its address.
void ExprTermPBasic::AssignCode(CodeGen* gen, Code* code, Expression* assigned) {
    if (assigned && assigned->DataType() == DtypeBool && dataType != DtypeBool)
        assigned->SetBoolValue(false);
    if (!IndexesScalar()) return ExprTerm::AssignCode(gen, code, assigned);
    EmitScalarElementC(gen, code);
    code->Append(" = ");
    assigned->GenerateCode(gen, VariableOf()->DataType(), code, 0);
    code->Append(";");
}

void ExprTermPBasic::EmitScalarElementC(CodeGen* gen, Code* code) {
    Variable* variable = VariableOf();
    code->Append(variable->DataType() == DtypeUInt ? "((uint16_t *)" : "((uint8_t *)");
    variable->Emit(gen, code, true);
    code->Append(")[");
    arguments->GetExpr(0)->GenerateCode(gen, DtypeUInt, code, 0);
    code->Append("]");
}

// A dotted name: its base variable with modifiers, through an alias made for the name.
int32_t ExprTermPBasic::BindModifiers(const char* name) {
    const char* dot = std::strchr(name, '.');
    const std::string baseName(name, static_cast<size_t>(dot - name));
    Symbol* base = FindSymbol(baseName.c_str(), nullptr, 0);
    const auto fail = [&](const char* format) {
        ReportExprError(this, MsgError, format, baseName.c_str());
        termClass = TermUndefined;
        dataType = DtypeUndefined;
        modifiersFailed = true;
        return 1;
    };
    if (!base) return fail("modifier applied to undefined identifier \"%s\".");
    if (base->Kind() == SymConstant) return fail("illegal use of a modifier on a constant \"%s\".");
    if (base->Kind() != SymVariable && base->Kind() != SymAlias)
        return fail("invalid use of identifier \"%s\"");
    uint32_t offset = 0;
    int32_t type = DtypeNull;
    const int32_t errors = ApplyPBasicModifiers(base, name, offset, type, GetModule(), line);
    if (errors) {
        termClass = TermUndefined;
        dataType = DtypeUndefined;
        modifiersFailed = true;
        return errors;
    }
    // The alias of a dotted name is the module's, shared by every term that names it. An
    // index counts parts of the alias's size from the named one: w.BIT0(2) is w.BIT2.
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    const uint32_t elements =
        arguments && !indexAdded
            ? std::max(1u, (BitsOf(base->DataType()) - offset) / BitsOf(type))
            : 0;
    Symbol* alias = module ? module->ModifierAlias(name, type, static_cast<Variable*>(base),
                                                   offset, elements, line)
                           : nullptr;
    if (!alias) return fail("invalid use of identifier \"%s\"");
    Bind(alias, 0);
    return 0;
}

// An index on a name declared over bits of a variable (flag VAR w.BIT1) counts parts of
// its size from there, as an index on the modifiers themselves does.
int32_t ExprTermPBasic::BindIndexedAlias() {
    Variable* variable = VariableOf();
    if (!arguments || indexAdded || !variable || variable->Kind() != SymAlias ||
        variable->IsArray())
        return 0;
    auto* alias = static_cast<Alias*>(variable);
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    Variable* host = alias->Host();
    const int32_t type = alias->DataType();
    if (!module || !host || !alias->IsSubByteType()) return 0;
    const uint32_t elements =
        std::max(1u, (BitsOf(host->DataType()) - alias->BitShift()) / BitsOf(type));
    Symbol* indexed =
        module->ModifierAlias(alias->Name(), type, host, alias->BitShift(), elements, line);
    if (!indexed) return 0;
    Bind(indexed, 0);
    return 0;
}

// The name as written: an index the term added is not shown.
char* ExprTermPBasic::ToString(char* text, uint32_t flags) {
    return indexAdded ? StrAppendN(text, Text()) : ExprTerm::ToString(text, flags);
}

// A term whose modifiers failed has had its message.
int32_t ExprTermPBasic::Check(int32_t mode, uint32_t flags) {
    return modifiersFailed ? 0 : ExprTerm::Check(mode, flags);
}

// An index on a Byte or Word that is no array counts elements of its size from its
// address, as the stamp's memory does: B0(1) is B1, W0(1) is W1.
bool ExprTermPBasic::IndexesScalar() const {
    Variable* variable = VariableOf();
    if (indexAdded || !arguments || !arguments->GetExpr(0) || !variable || variable->IsArray())
        return false;
    const int32_t type = variable->DataType();
    return type == DtypeByte || type == DtypeUInt;
}

void ExprTermPBasic::EmitElementAddress(CodeGen* gen, Code* code) {
    Variable* variable = VariableOf();
    variable->EmitVmAddressOp(code, PSHI_W, 0, 2);
    arguments->GetExpr(0)->GenerateCode(gen, DtypeUInt, code, 0);
    if (variable->DataType() == DtypeUInt) {
        code->EmitOpByte(PSHI_B, 1);
        code->EmitByte(SHL_W);
    }
    code->EmitByte(ADD_W);
}

void ExprTermPBasic::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) {
    if (!IndexesScalar()) return ExprTerm::GenerateCode(gen, wanted, code, flags);
    if (code->IsC()) return EmitScalarElementC(gen, code);
    EmitElementAddress(gen, code);
    if (wanted == DtypeRef) return;
    const int32_t own = VariableOf()->DataType();
    code->EmitByte(own == DtypeUInt ? PSHIS_W : PSHIS_B);
    if (wanted != DtypeAny) ConvertCode(this, gen, code, own, wanted, nullptr);
}

// Bits and nibbles keep the low bits of the value.
void ExprTermPBasic::GenerateWriteCode(CodeGen* gen, int32_t type, Code* code) {
    Variable* variable = VariableOf();
    const int32_t own = variable ? variable->DataType() : DtypeUInt;
    if (!code->IsC() && IndexesScalar()) {
        ConvertCode(this, gen, code, type, own, nullptr);
        EmitElementAddress(gen, code);
        code->EmitByte(own == DtypeUInt ? POPIS_W : POPIS_B);
        return;
    }
    if (own != DtypeBit && own != DtypeNibble) {
        ExprTerm::GenerateWriteCode(gen, type, code);
        return;
    }
    if (DataTypeStorageSize(type) == 2) code->EmitByte(CVTB_W);
    code->EmitOpByte(PSHI_B, own == DtypeBit ? 1 : 15);
    code->EmitByte(AND_B);
    ExprTerm::GenerateWriteCode(gen, DtypeByte, code);
}
