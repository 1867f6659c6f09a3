// Variable C text: names, definitions and extern declarations, initializers, the
// designators of variables and elements, assignments and the library declaration line.
#include "compiler/model/variable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/errlist.h"
#include "compiler/model/class.h"
#include "compiler/model/classmember.h"
#include "compiler/model/structref.h"
#include "compiler/model/structure.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

// ---- Names and definitions ----

void Variable::Emit(CodeGen* gen, Code* out) { Emit(gen, out, false); }

// The address of a plain scalar is taken with "&"; an array or an indirect variable
// already names an address.
bool Variable::CNameIsAddress() const { return IsIndirect() || dimensionCount; }

void Variable::Emit(CodeGen* gen, Code* out, bool addressOf) {
    if (addressOf && WritesC(gen) && !CNameIsAddress()) out->Append("&");
    Symbol::Emit(gen, out);
}

void Variable::WriteSizeof(CodeGen* gen, Code* out) {
    out->Append("sizeof(");
    Emit(gen, out, false);
    out->Append(")");
}

void Variable::SetCPrefix(const char* text, bool keep) {
    Symbol::SetCPrefix(text, keep);
    if (MemberTable())
        for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable()) s->SetCPrefix(text, keep);
}

const char* Variable::CPrefix() const {
    if (HasExternalCName()) return "";
    return OwnCPrefix() ? OwnCPrefix() : "vv_";
}

// The storage word of a C declaration; false when nothing is written at all (an
// unreferenced frame-based local).
bool Variable::CStorageWord(uint32_t mode, bool own, const char*& word) const {
    const int32_t scope = ScopeClass();
    word = nullptr;
    if (((mode & DefExtern) && (scope == VisPublic || exportedPrivate)) || !own)
        word = "extern";
    else if (exportedPrivate)
        word = nullptr;
    else if (scope == VisModule ||
             (scope == VisLocal && (storageClass == StorageStatic || (mode & DefLasting))))
        word = "static";
    else if (!(storageClass == StorageStatic || IsReferenced() || IsKept()))
        return false;
    return true;
}

// A string temporary holds a string argument of a call in TQVM code; C passes strings
// as values and never names it.
bool Variable::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t mode) {
    if (stringTemp) return false;
    const bool own = !HasExternalCName();
    if (!(mode & DefExtern) && ((dataType == DtypeStruct && hoistedStatic) || !own)) return false;
    const char* word = nullptr;
    if (!CStorageWord(mode, own, word)) return false;
    WriteCDeclarator(level, gen, out, mode, word);
    if (gen->mode == CodeTypeCpp && ScopeClass() == VisModule && IsPrivate()) {
        out->Append(" VD_SET_NAME(");
        EmitCName(gen, out, 0);
        out->Append(")");
    }
    if (own && (!IsReferenced() || IsKept())) {
        if (!(mode & DefDefinition)) {
            out->Append(";\n");
            return true;
        }
        out->Append(" USED");
    }
    if ((mode & DefDefinition) && own && (storageClass == StorageStatic || ClassType()))
        Initializer(gen, out, initList);
    if (zeroInit && !(mode & DefExtern) && !initValue && !(initList && initList->Count()) &&
        IsIntegral())
        out->Append(" = 0");
    if ((mode & DefDefinition) && own && StartsClearedInC()) out->Append(" = {0}");
    out->Append(";\n");
    return true;
}

// TQVM code clears local arrays and structures as their frame is made. Value tracking
// warns of a scalar read before it is set, not of an element or a member: arrays,
// structures and objects are cleared by their definition, so that they read the same
// on both back ends. Strings set themselves up.
bool Variable::StartsClearedInC() const {
    if (ScopeClass() != VisLocal || storageClass != StorageFrame || (flags & VarByRef) ||
        dataType == DtypeStr)
        return false;
    if (initValue || (initList && initList->Count())) return false;
    if (ClassType() && dataType == DtypeClass) return !ClassType()->IsCpp();
    return dimensionCount != 0 || dataType == DtypeStruct;
}

// A hoisted Static structure local is defined at module level.
bool Variable::EmitStaticDefinition(int32_t, CodeGen* gen, Code* out, uint32_t) {
    if (!StructType() || !hoistedStatic || !out) return false;
    out->Append("static ");
    StructType()->EmitCType(gen, out);
    out->Append(" ");
    EmitCName(gen, out, 0);
    DimText(gen, out, true);
    out->Append(";\n");
    return true;
}

// A structure variable is declared with its structure's C type.
void Variable::EmitCType(CodeGen* gen, Code* out) {
    if (StructType())
        StructType()->EmitCType(gen, out);
    else if (ClassType())
        ClassType()->EmitCType(gen, out);
    else
        Symbol::EmitCType(gen, out);
}

// A variable declared extern ahead is later defined without a storage word, under a name
// that carries its block's name.
void Variable::WriteExternDeclOnce(int32_t level, CodeGen* gen, Code* out) {
    if (ScopeClass() == VisPublic || externWritten) return;
    exportedPrivate = true;
    externWritten = true;
    EmitCDefinition(level, gen, out, DefExtern);
}

void Variable::EmitCName(CodeGen* gen, Code* out, uint32_t flags) {
    if (!out) return;
    if (const char* cName = CNameOverride()) {
        out->Append(cName);
        return;
    }
    if (exportedPrivate && ScopeClass() != VisPublic && block && block->Name())
        out->Printf("%s_", block->Name());
    if (hoistedStatic && WriteStaticLocalName(out)) return;
    Symbol::EmitCName(gen, out, flags);
}

// A Static local kept at module level is named after its procedure, so that the locals
// of different procedures do not meet.
bool Variable::WriteStaticLocalName(Code* out) const {
    Procedure* procedure = block ? block->GetProcedure() : nullptr;
    if (!procedure) return false;
    out->Append("vvs");
    if (procedure->OverloadOrdinal()) out->Printf("%d", procedure->OverloadOrdinal());
    out->Printf("_%s_%s", procedure->Name(), Name());
    return true;
}

// ---- Clearing ----

// A scalar reference is set to 0; an array of references is cleared as a whole.
void Variable::WriteClearText(CodeGen* gen, Code* out) {
    gen->EmitIndent(static_cast<uint32_t>(ScopeDepth()), out);
    if (!dimensionCount) {
        EmitCName(gen, out, 0);
        out->Append(" = 0;\n");
        return;
    }
    out->Append("vdMemSet(");
    EmitCName(gen, out, 0);
    out->Append(", 0, ");
    WriteSizeof(gen, out);
    out->Append(");\n");
}

// ---- Hooks of the other variable classes ----

void Variable::EmitReadText(CodeGen*, Code*, int32_t, Expression*) {}
void Variable::EmitAssignAt(CodeGen*, Code*, int32_t, Expression*, Expression*, uint32_t) {}
const char* Variable::StorageAttribute() const { return nullptr; }
void Variable::EmitMemberSuffix(CodeGen*, Code*) {}
void Variable::DescHook1(CodeGen*, Code*) {}
void Variable::DescHook2(CodeGen*, Code*) {}
void Variable::EmitCInitCode(CodeGen*, Code*) {}
void Variable::StrCast(CodeGen*, Code*) {}

// ---- Declarators, initializers and sub-byte access ----

// An element or member stepped in place; a designator that dereferences a pointer is
// put in parentheses, so that the step applies to the object and not to the pointer.
void Variable::EmitStepRef(CodeGen* gen, Code* out, ExprTerm* qualifier, ExprList* indexes,
                           bool up) {
    if (!WritesC(gen)) ThrowInternal("the step of a member in place is C text only");
    Code designator(CodeTypeC);
    EmitStrDesc(gen, &designator, indexes, qualifier, false);
    const char* text = designator.Terminate(0);
    out->Printf(*text == '*' ? "(%s)%s" : "%s%s", text, up ? "++;" : "--;");
}

void Variable::EmitIncrementRef(CodeGen* gen, Code* out, ExprTerm* qualifier, ExprList* indexes) {
    EmitStepRef(gen, out, qualifier, indexes, true);
}

void Variable::EmitDecrementRef(CodeGen* gen, Code* out, ExprTerm* qualifier, ExprList* indexes) {
    EmitStepRef(gen, out, qualifier, indexes, false);
}

void Variable::EmitStrAssignValue(CodeGen* gen, Code* out, int32_t type, Expression* value) {
    EmitStrAssign(gen, out, type, nullptr, nullptr, value);
}

void Variable::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                           bool asAddress, bool) {
    EmitStrDesc(gen, out, indexes, qualifier, asAddress);
}

void Variable::WriteCDeclarator(int32_t level, CodeGen* gen, Code* out, uint32_t,
                                const char* storageWord) {
    gen->EmitIndent(level, out);
    if (storageWord) out->Printf("%s ", storageWord);
    if (isVolatile) out->Append("volatile ");
    if (isConst && Kind() == SymVariable) out->Append("const ");
    gen->EmitSymbolType(this, out, "", " ");
    if (flags & VarByRef) out->Append("*");
    EmitCName(gen, out, 0);
    if (!(flags & VarImplicit1D)) DimText(gen, out, true);
    if (const char* attribute = StorageAttribute()) out->Printf(" %s", attribute);
}

// Two-dimensional arrays are written as rows of the first dimension, the last row
// completed with zeros; other arrays value by value.
void Variable::ArrayInitRows(int32_t level, CodeGen* gen, Code* out, ObjPtrList* values) {
    const uint32_t n = values ? static_cast<uint32_t>(values->Count()) : 0;
    const uint32_t row = dimensionCount == 2 ? DimensionLength(0) : 0;
    const uint32_t written = row ? (n + row - 1) / row * row : n;
    out->Append(" =\n");
    gen->EmitIndent(level, out);
    out->Append("{");
    for (uint32_t k = 0; k < written; k++) {
        if (row && k % row == 0) {
            out->Append("\n");
            gen->EmitIndent(level + 1, out);
            out->Append("{ ");
        } else if (row) {
            out->Append(", ");
        } else {
            if (k) out->Append(",");
            out->Append("\n");
            gen->EmitIndent(level + 1, out);
        }
        auto* value = k < n ? static_cast<Expression*>(values->GetAt(k)) : nullptr;
        if (value)
            InitValue(gen, out, value, k, true);
        else
            out->Append(MissingInitText());
        if (row && k % row == row - 1) out->Printf(" }%s", k + 1 < n ? "," : "");
    }
    out->Append("\n");
    gen->EmitIndent(level, out);
    out->Append("}");
}

// The value of an element the list leaves out.
const char* Variable::MissingInitText() const {
    if (TypeHasAttr(dataType, AttrIntegral)) return "0";
    if (TypeHasAttr(dataType, AttrReal)) return "0.0";
    if (dataType == DtypeStr) return "\"\"";
    ThrowInternal("unexpected initialization type");
}

// The first declared dimension varies fastest, so C declares the dimensions reversed.
void Variable::DimText(CodeGen*, Code* out, bool reverse) {
    for (uint32_t i = 0; i < dimensionCount; i++) {
        uint32_t n = reverse ? dimensionCount - 1 - i : i;
        out->Printf("[%u]", DimensionLength(n));
    }
}

uint32_t Variable::TypeTraits() const { return 0; }

// "vdGetBit((uint8_t *)" and its kin: the call that reads or writes a bit or a nibble,
// up to its address argument.
void Variable::BitNibCallHead(Code* out, int32_t access, int32_t type) {
    out->Printf("%s%s((%s *)", access == AccessSet ? "vdSet" : "vdGet",
                type == DtypeBit ? "Bit" : "Nib", "uint8_t");
}

// The arguments of vdGetBit, vdSetBit, vdGetNib and vdSetNib: the byte's address and
// the bit (or nibble) inside it.
void Variable::BitNibAccessArgs(CodeGen* gen, Code* out, int32_t access, int32_t type,
                                ExprList* indexes, ExprTerm* qualifier, Expression* index,
                                Expression* addressExpr, uint32_t bytes, uint32_t bit) {
    const uint32_t offset = bytes + bit / 8;
    // An address a byte further on counts in bytes whatever the variable's type, and
    // stands whole in the text around it (a cast to another type, a further offset).
    ExprTerm* member = qualifier ? qualifier->Link(qualifier->LinkCount() - 1) : nullptr;
    // A member's address is taken with "&" whatever its dimensions: the cast makes it a
    // byte's address.
    const bool cast = offset || member;
    if (access != AccessAddress)
        BitNibCallHead(out, access, type);
    else if (cast)
        out->Printf("((%s *)", "uint8_t");
    // A member of data at an address is named through that address, as other members are.
    if (addressExpr && !member)
        GenerateCEnclosed(gen, addressExpr, DtypeUInt, out);
    else
        EmitCPackedBytes(gen, out, indexes, qualifier);
    if (offset) out->Printf(" + %u", offset);
    if (access == AccessAddress) {
        if (cast) out->Append(")");
        return;
    }
    out->Append(", ");
    const uint32_t position = type == DtypeNibble ? (bit >> 2) & 1 : bit & 7;
    if (index) {
        GenerateCEnclosed(gen, index, DtypeUInt, out, position != 0);
        if (position) out->Printf(" + %u", position);
    } else if (member && member->Arguments()) {
        MemberOfLink(member)->WriteCElementNumber(gen, out, member->Arguments());
        if (position) out->Printf(" + %u", position);
    } else {
        out->Printf("%u", position);
    }
    out->Append(access == AccessSet ? ", " : ")");
}

// A member has storage of its own in C: its address, and its element below.
void Variable::EmitCPackedBytes(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier) {
    if (qualifier || !CNameIsAddress()) out->Append("&");
    const uint32_t start = out->Size();
    EmitCName(gen, out, 0);
    WriteCElementRef(gen, out, start, indexes, qualifier, MembersThroughPointer(indexes));
}

// The number of an element counted from 0, the first declared dimension varying fastest.
void Variable::WriteCElementNumber(CodeGen* gen, Code* out, ExprList* indexes) {
    const int32_t n = std::min<int32_t>(indexes->Count(), dimensionCount);
    uint32_t stride = 1;
    for (int32_t i = 0; i < n; i++) {
        Expression* index = indexes->GetExpr(i);
        const int32_t low = LowBound(static_cast<uint32_t>(i));
        if (i) out->Append(" + ");
        out->Append("(");
        if (index)
            GenerateCEnclosed(gen, index, DtypeUInt, out, low != 0);
        else
            out->Append("0");
        if (low) out->Printf(" - %d", low);
        out->Append(")");
        if (stride > 1) out->Printf(" * %u", stride);
        stride *= DimensionLength(static_cast<uint32_t>(i));
    }
    if (!n) out->Append("0");
}

// ---- C access text ----

// C indexes the dimensions in reverse, so the last declared index is written first. A
// qualifier chain follows with each member behind "." (or "->" after a reference) and
// its own indexes.
void Variable::WriteCElementRef(CodeGen* gen, Code* out, uint32_t start, ExprList* indexes,
                                ExprTerm* qualifier, bool dereference) {
    const int32_t n = indexes ? std::min<int32_t>(indexes->Count(), dimensionCount) : 0;
    if (n && HasConstIndexOutside(indexes)) {
        WriteCElementAtAddress(gen, out, start, indexes);
    } else {
        WriteCIndexes(gen, out, indexes, n);
    }
    bool pointer = dereference;
    for (int32_t i = 0; qualifier && i < qualifier->LinkCount(); i++) {
        ExprTerm* link = qualifier->Link(i);
        Variable* member = MemberOfLink(link);
        out->Append(pointer ? "->" : ".");
        member->EmitCName(gen, out, 0);
        // The elements of a Bit or Nibble member are packed: the access call numbers them.
        if (!member->IsSubByteData()) member->WriteCElementRef(gen, out, start, link->Arguments());
        pointer = (member->Flags() & VarByRef) && !link->Arguments();
    }
}

void Variable::WriteCIndexes(CodeGen* gen, Code* out, ExprList* indexes, int32_t n) {
    for (int32_t i = n - 1; i >= 0; i--) {
        Expression* index = indexes->GetExpr(i);
        if (!index) {
            out->Append("[0]");
            continue;
        }
        const int32_t low = LowBound(static_cast<uint32_t>(i));
        out->Append("[");
        GenerateCEnclosed(gen, index, DtypeAny, out, low != 0);
        if (low) out->Printf(" - %d", low);
        out->Append("]");
    }
}

// An element at a constant index outside the bounds is undefined in C, and the C compiler
// warns of it. The TQVM code reaches the bytes at the element's offset from the array's
// first byte, so the C text reaches them there too: through the address as a number, which
// the C compiler neither checks against the bounds nor assumes anything of.
void Variable::WriteCElementAtAddress(CodeGen* gen, Code* out, uint32_t start, ExprList* indexes) {
    Code head(out->codeType);
    head.Append("(*(");
    EmitCType(gen, &head);
    head.Append(" *)((uintptr_t)");
    out->InsertText(head.Terminate(0), start, 0);
    uint32_t offset = 0;
    if (ConstantElement(indexes, &offset)) {
        // The offset wraps as an address of the target does.
        const int64_t bytes = DataTypeSize(TargetAddrType) == 2 ? static_cast<int16_t>(offset)
                                                                : static_cast<int32_t>(offset);
        out->Printf(" %c %lld))", bytes < 0 ? '-' : '+', static_cast<long long>(std::llabs(bytes)));
        return;
    }
    out->Append(" + (");
    WriteCElementNumber(gen, out, indexes);
    out->Printf(") * %u))", ElementSize());
}

// A variable reached through a pointer (by reference, or passed by address) names its
// members through it.
bool Variable::MembersThroughPointer(ExprList* indexes) const {
    return ((flags & VarByRef) || IsIndirect()) && !indexes;
}

bool Variable::IsSubByteData() const { return dataType == DtypeBit || dataType == DtypeNibble; }

// The member variable a link of a qualifier chain names.
Variable* Variable::MemberOfLink(ExprTerm* link) {
    auto* member = AsVariable(link->LinkSymbol());
    if (!member) ThrowInternal("unexpected qualifier type");
    return member;
}

// An element's index is constant and on a byte boundary: the check saw to it.
bool Variable::PackedMemberAccess(ExprTerm* links, bool asAddress, PackedAccess& packed) {
    ExprTerm* last = links->Link(links->LinkCount() - 1);
    Variable* member = MemberOfLink(last);
    const bool element = asAddress && last->Arguments() && member->DimensionCount();
    if (!member->IsSubByteData() || (asAddress && !element)) return false;
    packed.access = element ? AccessAddress : AccessGet;
    packed.type = member->DataType();
    if (element) member->ConstantElement(last->Arguments(), &packed.bit);
    return true;
}

bool Variable::IsFixedString() const {
    return TypeHasAttr(dataType, AttrStrFixed | AttrStrBounded);
}

// A fixed or bounded string is passed as a descriptor; a reference is dereferenced
// unless its address is asked for; an address form puts "&" before a name that is not
// already an address.
void Variable::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                           bool asAddress) {
    if (qualifier) {
        EmitMemberPath(gen, out, indexes, qualifier, asAddress);
        return;
    }
    const bool byRef = flags & VarByRef, indirect = IsIndirect();
    const bool descriptor = IsFixedString() && (!(indirect || byRef) || asAddress);
    if (descriptor) out->Append(asAddress ? "(vdString_t *)" : "vdStrDesc((vdString_t *)");
    if ((indirect || byRef) && !asAddress) {
        const bool named = indexes && ((byRef && (flags & VarImplicit1D)) || indirect);
        if (!named) out->Append("*");
    } else if (asAddress && !byRef) {
        // A String scalar too: the run-time library reaches every String variable
        // through its address.
        const bool scalar = !dimensionCount && !indirect;
        if (scalar || (dimensionCount && indexes)) out->Append("&");
    }
    const uint32_t start = out->Size();
    EmitCName(gen, out, 0);
    WriteCElementRef(gen, out, start, indexes);
    if (descriptor && !asAddress) out->Append(")");
}

namespace {

// The String kind a member is declared with (an object's member as a structure's).
int32_t DeclaredStringKind(Variable* member) {
    if (auto* reference = dynamic_cast<StructRef*>(member); reference && reference->Member())
        return reference->Member()->StringKind();
    if (auto* reference = dynamic_cast<ClassRef*>(member); reference && reference->Member())
        return reference->Member()->StringKind();
    return member->StringKind();
}

}  // namespace

// A member of a structure variable: the variable, then each link behind "." (or "->"
// after a reference) with its indexes; the member's kind decides the form, as for a
// variable of its own.
void Variable::EmitMemberPath(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* links,
                              bool asAddress) {
    if (PackedAccess packed; PackedMemberAccess(links, asAddress, packed)) {
        BitNibAccessArgs(gen, out, packed.access, packed.type, indexes, links, nullptr, nullptr, 0,
                         packed.bit);
        return;
    }
    ExprTerm* last = links->Link(links->LinkCount() - 1);
    Variable* member = MemberOfLink(last);
    Code path(CodeTypeC);
    EmitCName(gen, &path, 0);
    WriteCElementRef(gen, &path, 0, indexes, links, MembersThroughPointer(indexes));
    ExprList* memberIndexes = last->Arguments();
    // A member that holds the address of its data is reached through it, unless it is an
    // implicit one-dimensional array, which is indexed as the pointer it is.
    if ((member->Flags() & VarByRef) && !(memberIndexes && (member->Flags() & VarImplicit1D))) {
        Code through(CodeTypeC);
        through.Append("(*");
        through.AppendCode(&path, 0);
        through.Append(")");
        path.Reset();
        path.AppendCode(&through, 0);
    }
    const char* text = path.Terminate(0);
    const int32_t kind = DeclaredStringKind(member);
    if (kind == DtypeStrFixed || kind == DtypeStrBounded) {
        out->Printf(asAddress ? "(vdString_t *)&%s" : "vdStrDesc((vdString_t *)&%s)", text);
        return;
    }
    // An allocated string member is a descriptor of its own.
    if (kind == DtypeStrKind42) {
        out->Printf(asAddress ? "&%s" : "vdStrDesc(&%s)", text);
        return;
    }
    const bool whole = member->DimensionCount() && !memberIndexes;
    if (asAddress && member->DataType() != DtypeStr && !whole) out->Append("&");
    out->Append(text);
}

// Everything of an assignment before its value; the text that closes it.
const char* Variable::AssignHead(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                                 ExprTerm* qualifier) {
    if (type == DtypeStr) {
        out->Append("vdStrCopy(");
        EmitStrDesc(gen, out, indexes, qualifier, true);
        out->Append(", ");
        return ")";
    }
    if (type == DtypeBit || type == DtypeNibble) {
        BitNibAccessArgs(gen, out, AccessSet, type, indexes, qualifier, nullptr, nullptr, 0, 0);
        return ")";
    }
    if (type != DtypeRef) {
        EmitStrDesc(gen, out, indexes, qualifier, false);
        out->Append(" = ");
        return "";
    }
    if (!(flags & VarByRef)) ThrowInternal("unexpected assignment");
    // A member's cell is named through its host.
    if (auto* member = dynamic_cast<AggregateRef*>(this))
        member->EmitCAccess(gen, out, 0, indexes, qualifier, true);
    else
        EmitCName(gen, out, 0);
    out->Append(" = ");
    gen->EmitSymbolType(this, out, "(", " *)");
    return "";
}

void Variable::EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                             ExprTerm* qualifier, Expression* value) {
    // An allocated variable of the program's own emptied gives its characters back, with no
    // value made to copy.
    if (type == DtypeStr && !indexes && !qualifier && CHeapString(this) && CEmptyText(value)) {
        out->Append("vdStrEmptyHeap(");
        EmitStrDesc(gen, out, nullptr, nullptr, true);
        out->Append(");");
        return;
    }
    const char* tail = AssignHead(gen, out, type, indexes, qualifier);
    value->GenerateCode(gen, type == DtypeRef ? DtypeAny : type, out, 0);
    out->Printf("%s;", tail);
}

// A known text in program memory joins an allocated variable by its address and length
// alone: the call passes no kind, and the routine tests none.
void Variable::EmitStrAppend(CodeGen* gen, Code* out, Expression* rest) {
    ExprTerm* known = CHeapString(this) ? CKnownText(rest) : nullptr;
    Code address(out->codeType);
    if (known && rest->EmitTextAddress(gen, &address, known->Text(),
                                       static_cast<uint32_t>(known->TextLength()))) {
        out->Append("vdStrAppendHeapText(");
        EmitStrDesc(gen, out, nullptr, nullptr, true);
        out->Append(", ");
        out->AppendCode(&address, 0);
        out->Printf(", %d);", known->TextLength());
        return;
    }
    out->Append(CHeapString(this) ? "vdStrAppendHeap(" : "vdStrAppend(");
    EmitStrDesc(gen, out, nullptr, nullptr, true);
    out->Append(", ");
    rest->EmitText(gen, out);
    out->Append(");");
}

void Variable::EmitStrAssignText(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                                 ExprTerm* qualifier, const char* valueText) {
    const char* tail = AssignHead(gen, out, type, indexes, qualifier);
    out->Printf("%s%s", valueText, tail);
}

// A store at a byte offset inside the variable.
void Variable::EmitCStoreAt(CodeGen* gen, Code* out, int32_t type, uint32_t offset,
                            Expression* value) {
    if (type == DtypeStr) {
        out->Append("vdStrCopy(");
        EmitStrDesc(gen, out, nullptr, nullptr, true);
        out->Printf(" + %u, ", offset);
    } else if (type == DtypeBit || type == DtypeNibble) {
        BitNibAccessArgs(gen, out, AccessSet, type, nullptr, nullptr, nullptr, nullptr, offset, 0);
    } else {
        out->Append("*(");
        EmitStrDesc(gen, out, nullptr, nullptr, true);
        out->Printf(" + %u) = ", offset);
    }
    value->GenerateCode(gen, type, out, 0);
    out->Append(type == DtypeStr || type == DtypeBit || type == DtypeNibble ? ");" : ";");
}

// The dimensions of the library line: "(low to high, ...)".
void Variable::WriteDims(FILE* file) const {
    if (!dimensionCount) return;
    std::fputc('(', file);
    for (uint32_t i = 0; i < dimensionCount; i++)
        std::fprintf(file, "%s%d to %d", i ? ", " : "", LowBound(i), HighBound(i));
    std::fputc(')', file);
}

// The library declaration line: the variable under its Basic name, bound to its C name.
void Variable::EmitDeclaration(CodeGen* gen, FILE* file) {
    const char* type = DataTypeName();
    if (const char* blank = type ? std::strchr(type, ' ') : nullptr) type = blank + 1;
    OwnedStr text(StrCat3(category == 11   ? "ProgMem "
                          : category == 12 ? "Persistent "
                                           : "",
                          type ? type : "", ""));
    WriteDeclarationLine(gen, file, text.get());
}

void Variable::WriteDeclarationLine(CodeGen* gen, FILE* file, const char* typeText) {
    std::fprintf(file, "Declare %s", Name());
    WriteDims(file);
    std::fprintf(file, " As %s", typeText);
    Code name(CodeTypeC);
    EmitCName(gen, &name, 0);
    name.EmitByte(0);
    std::fprintf(file, " Alias \"%s\"\n", reinterpret_cast<const char*>(name.data));
}
