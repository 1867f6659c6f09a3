// Reference and Based variables: a variable whose data lies at an address given by an
// expression, and the base of the variables kept outside their own storage. Without a
// base expression every operation is the plain variable's.
#include <cstring>
#include <memory>

#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/range.h"
#include "compiler/tree/term.h"
#include "compiler/model/strings.h"
#include "compiler/model/variable.h"

namespace {

// Answers of the recursion test, cached.
const uint8_t RecursionNo = 1;
const uint8_t RecursionYes = 2;

// The instructions of one width: at a constant address, in a frame slot, through a
// frame-based pointer, and through an address on the stack.
struct BasedOps {
    uint8_t constant, frame, framePointer, stack;
};

// The load or store instructions of a type; null for types without a based access.
// A String loads as its address, and neither it nor an address request needs a stack op.
const BasedOps* OpsOf(int32_t type, bool load) {
    static const BasedOps byteLoad{PSHA_B, PSHR_B, PSHIR_B, PSHIS_B};
    static const BasedOps byteStore{POPA_B, POPR_B, POPIR_B, POPIS_B};
    static const BasedOps wordLoad{PSHA_W, PSHR_W, PSHIR_W, PSHIS_W};
    static const BasedOps wordStore{POPA_W, POPR_W, POPIR_W, POPIS_W};
    static const BasedOps dwordLoad{PSHA_D, PSHR_D, PSHIR_D, PSHIS_D};
    static const BasedOps dwordStore{POPA_D, POPR_D, POPIR_D, POPIS_D};
    static const BasedOps stringLoad{PSHI_W, PSHR_A, PSHR_W, 0};
    static const BasedOps stringStore{POPA_S, POPR_S, POPIR_S, POPIS_S};
    static const BasedOps addressLoad{PSHI_W, PSHR_A, PSHR_W, 0};
    switch (type) {
    case DtypeBool:
    case DtypeByte: return load ? &byteLoad : &byteStore;
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnum: return load ? &wordLoad : &wordStore;
    case DtypeLong:
    case DtypeULong:
    case DtypeSng:
    case DtypeDoub: return load ? &dwordLoad : &dwordStore;
    case DtypeStr: return load ? &stringLoad : &stringStore;
    case DtypeRef: return load ? &addressLoad : nullptr;
    default: return nullptr;
    }
}

const BasedOps& RequireOps(int32_t type, bool load) {
    const BasedOps* ops = OpsOf(type, load);
    if (!ops) ThrowInternal("unsupported Based type");
    return *ops;
}

// The constant address of a base; false when it varies.
bool ConstantAddress(Expression* base, uint32_t& address) {
    ExprTerm* constant = base->GetConstValue(DtypeAny);
    if (!constant) return false;
    address = constant->Word();
    return true;
}

// The variable a base "x.DataAddress" names, when its storage can be reached directly.
Variable* DataAddressVariable(Expression* base) {
    if (base->Kind() != ExprKindTerm) return nullptr;
    auto* term = static_cast<ExprTerm*>(base);
    if (term->TermClass() != TermDataAddress || term->LinkCount() > 2 || term->Arguments())
        return nullptr;
    return term->VariableOf();
}

// A base that is the pointer in a frame slot: that slot's offset.
bool FramePointerBase(Expression* base, uint32_t& offset) {
    if (base->Kind() != ExprKindRefAddr) return false;
    auto* reference = static_cast<ExprRefAddr*>(base);
    if (reference->GetVariable() || reference->AddressSum() || reference->IsDereference())
        return false;
    offset = static_cast<uint32_t>(reference->SlotOffset());
    return true;
}

// The machine's op that reads or writes a Bit or Nibble from the address of its run and
// the index of its bits there; 0 for other types.
uint8_t SubByteOp(int32_t type, bool load) {
    if (type == DtypeBit) return load ? GETBIT : PUTBIT;
    if (type == DtypeNibble) return load ? GETNIB : PUTNIB;
    return 0;
}

// The access of a variable's own storage: in its frame slot, or at its static address.
uint8_t DirectOp(const Variable* variable, const BasedOps& ops) {
    return variable->StorageClass() == StorageFrame ? ops.frame : ops.constant;
}

}  // namespace

ReferenceVar::ReferenceVar(const char* name, int32_t dataType, Block* block)
    : Variable(name, dataType, block) {}

ReferenceVar::ReferenceVar(const char* name, const DimRecord* dims, int32_t dataType, Block* block)
    : Variable(name, dims, dataType, block) {}

ReferenceVar::~ReferenceVar() {
    delete baseExpression;
    baseExpression = nullptr;
    baseValue = nullptr;
}

// ---- Base ----

// A based variable has no storage of its own.
void ReferenceVar::SetBase(Expression* expression, bool isUnbounded) {
    delete baseExpression;
    baseExpression = expression;
    unbounded = isUnbounded;
    recursionState = 0;
    SetOutputFlag(expression == nullptr);
}

void ReferenceVar::CopyBase(const ReferenceVar* other, bool isUnbounded) {
    if (!other) return;
    delete baseExpression;
    baseExpression = other->baseExpression ? other->baseExpression->Clone(false) : nullptr;
    unbounded = isUnbounded;
    recursionState = 0;
}

bool ReferenceVar::IsBased() const { return baseExpression != nullptr; }
Expression* ReferenceVar::BaseExpression() const { return baseExpression; }
void ReferenceVar::SetBaseValue(Expression* value) { baseValue = value; }
bool ReferenceVar::IsIndirect() const { return baseExpression != nullptr; }

bool ReferenceVar::IsRecursive() {
    if (!baseExpression) return false;
    if (!recursionState)
        recursionState = baseExpression->UsesSymbol(this) ? RecursionYes : RecursionNo;
    return recursionState == RecursionYes;
}

void ReferenceVar::ListBase(FILE* file) {
    if (baseExpression) baseExpression->Print(file, 0);
}

// A constant base of TQVM code folds with the offset into one constant.
Expression* ReferenceVar::BaseAddressExpr(CodeGen* gen, uint32_t offset) {
    Expression* base = ActiveBase();
    if (!base) return nullptr;
    Block* scope = base->GetBlock() ? base->GetBlock() : block;
    uint32_t address = 0;
    Expression* result;
    if (gen && gen->mode == CodeTypeVm && ConstantAddress(base, address))
        result = ExprTerm::NewConstant(scope, TargetAddrType, address + offset);
    else if (offset)
        result = new ExprBinary(OpAdd, base->Clone(false),
                                ExprTerm::NewConstant(scope, TargetAddrType, offset), scope,
                                TargetAddrType);
    else
        result = base->Clone(false);
    result->SetType(TargetAddrType);
    return SimplifyExpr(result, TargetAddrType);
}

void ReferenceVar::WriteBaseText(CodeGen* gen, Code* out) {
    if (Expression* base = ActiveBase()) base->GenerateCode(gen, TargetAddrType, out, 0);
}

// A based scalar or one-dimensional array is a pointer macro; an array of more
// dimensions is the dereferenced pointer to an array type.
void ReferenceVar::WriteBasedDefine(int32_t indent, CodeGen* gen, Code* out, const char* address,
                                    bool dereference) {
    const char* volatileWord = IsVolatile() ? "volatile " : "";
    if (dimensionCount > 1) {
        Compiler* compiler = GetCompiler();
        const uint32_t number = compiler ? compiler->NextTempNumber() : 1;
        gen->EmitIndent(static_cast<uint32_t>(indent), out);
        out->Append("typedef ");
        gen->EmitSymbolType(this, out, "", "");
        out->Printf(" vt_%u", number);
        DimText(gen, out, true);
        out->Append(";\n");
        gen->EmitIndent(static_cast<uint32_t>(indent), out);
        out->Append("#define ");
        EmitCName(gen, out, 0);
        out->Printf(" (*(%svt_%u *)%s)\n", volatileWord, number, address);
        return;
    }
    gen->EmitIndent(static_cast<uint32_t>(indent), out);
    out->Append("#define ");
    EmitCName(gen, out, 0);
    out->Printf(" (%s(%s", !dimensionCount && dereference ? "*" : "", volatileWord);
    gen->EmitSymbolType(this, out, "", "");
    out->Printf(" *)%s)\n", address);
}

void ReferenceVar::WriteMemoryCall(CodeGen* gen, Code* out, const char* function, Code* target,
                                   int32_t valueType, Expression* value) {
    out->Printf("%s(%s, ", function, target->Terminate(0));
    value->GenerateCode(gen, valueType, out, 0);
    out->Append(");");
}

Expression* ReferenceVar::TypedLiteral(Expression* term) {
    if (StringKind() != DtypeStrBounded) return Variable::TypedLiteral(term);
    return InPlaceLiteral(this, term, StringRoom(ElementSize(), 0), false);
}

void ReferenceVar::WriteStringCall(CodeGen* gen, Code* out, const char* function, Code* target,
                                   Expression* value, uint32_t capacity) {
    out->Printf("%s(%s, ", function, target->Terminate(0));
    value->GenerateCode(gen, DtypeStr, out, 0);
    out->Printf(", %u);", capacity);
}

uint32_t ReferenceVar::StringRoom(uint32_t bytes, uint32_t start) {
    const uint32_t room = bytes > start + 2 ? bytes - start - 2 : 0;
    return room < MaxStringLength ? room : MaxStringLength;
}

// ---- Uses ----

void ReferenceVar::MarkUsed() {
    Variable::MarkUsed();
    if (baseExpression && !IsRecursive()) baseExpression->AddRefs(false, block);
}

void ReferenceVar::MarkUnused() {
    Variable::MarkUnused();
    if (baseExpression && !IsRecursive()) baseExpression->ReleaseRefs();
}

bool ReferenceVar::ReferencedWithAliases() const {
    return baseExpression || Variable::ReferencedWithAliases();
}

// A variable that lies inside a host counts as used by it.
uint32_t ReferenceVar::UseCount() const {
    return Variable::UseCount() + (IsIndirect() && !IsBased() ? 1 : 0);
}

VarVersion* ReferenceVar::VersionInBlock(Block* scope) {
    if (baseExpression) baseExpression->AddRefs(false, scope);
    return Variable::VersionInBlock(scope);
}

bool ReferenceVar::CanAccess(CodeGen* gen, Code* out, VarVersion* version, bool ask) {
    Expression* base = ActiveBase();
    if (!base) return Variable::CanAccess(gen, out, version, ask);
    return base->IsFolded() || base->PrepareCode(gen, out, TargetAddrType);
}

// ---- Checks ----

int32_t ReferenceVar::Check() {
    if (CheckDone()) return 0;
    int32_t errors = Variable::Check();
    if (baseExpression) {
        if (unbounded && !dimensionCount) SetSingleDimension(UnboundedLow, UnboundedHigh, false);
        errors += CheckDeclExpr(baseExpression, block);
        const int32_t type = baseExpression->DataType();
        if (type != DtypeUndefined && !TypeHasAttr(type, AttrIntegral))
            errors += Fail("\"%s\": base expression must be integral, actual type is %s", Name(),
                           baseExpression->TypeName(0));
        if (IsRecursive()) {
            errors += Fail("based variable \"%s\" is recursively defined", Name());
            SetDataType(DtypeUndefined);
            delete baseExpression;
            baseExpression = nullptr;
        }
        if ((flags & VarByRef) && Kind() != SymClassRef)
            errors += Fail("\"%s\": a Based variable cannot be a Reference", Name());
    }
    return errors + CheckStructContent();
}

int32_t ReferenceVar::CheckStructContent() {
    if (!baseExpression || dataType != DtypeStruct || GetClass() || !AggregateFlag(AttrString))
        return 0;
    return Fail("a based variable that is a structure cannot contain string members");
}

// ---- C output ----

bool ReferenceVar::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t mode) {
    if (!IsIndirect()) return Variable::EmitCDefinition(level, gen, out, mode);
    // A public one is defined with the declarations other modules read; any other where
    // it is declared, once.
    const bool external = (mode & DefExtern) != 0;
    if (ScopeClass() == VisPublic ? !external : ExternWritten()) return false;
    if (baseExpression) baseExpression->WriteExternDecls(static_cast<int32_t>(mode), gen, out);
    Code address(CodeTypeC);
    address.Append("(");
    if (ActiveBase())
        WriteBaseText(gen, &address);
    else
        address.Append("0");
    address.Append(")");
    WriteBasedDefine(level, gen, out, address.Terminate(0), false);
    SetExternWritten(true);
    return true;
}

// ---- TQVM access ----

void Variable::EmitVmAddressOp(Code* out, uint8_t op, uint32_t offset, uint32_t size) {
    out->EmitByte(op);
    if (AddressKnown()) {
        out->EmitValue(Address() + offset, size);
        return;
    }
    out->AddSymbolRef(this, out->Size(), true);
    out->EmitValue(offset, size);
}

// The sum of the base (or the variable's own address), the constant offset and the
// element offset; a constant sum is one push.
void ReferenceVar::EmitBasedAddress(CodeGen* gen, Code* out, ExprList* indexes, Expression* index,
                                    uint32_t offset) {
    std::unique_ptr<Expression> element;
    if (dimensionCount && indexes) {
        element.reset(BuildIndexExpr(indexes, static_cast<int32_t>(offset)));
        if (!element) ThrowInternal("failed to generate array index expression");
        offset = 0;
    } else if (index) {
        element.reset(index->Clone(false));
    }
    // A constant element offset joins the address; another is added to it in the address
    // type, whatever the type of its index.
    if (ExprTerm* constant = element ? element->GetConstValue(DtypeAny) : nullptr) {
        offset += constant->Word();
        element.reset();
    }
    Expression* base = ActiveBase();
    if (!base && !IsIndirect()) {
        EmitVmAddressOp(out, PSHI_W, offset, 2);
    } else {
        if (!base) ThrowInternal("missing base expression");
        Block* scope = base->GetBlock() ? base->GetBlock() : block;
        Expression* sum = base->Clone(false);
        if (offset)
            sum = new ExprBinary(OpAdd, sum, ExprTerm::NewConstant(scope, TargetAddrType, offset),
                                 scope, TargetAddrType);
        std::unique_ptr<Expression> address(SimplifyExpr(sum, TargetAddrType));
        address->GenerateCode(gen, TargetAddrType, out, 0);
    }
    if (element) {
        element->GenerateCode(gen, TargetAddrType, out, 0);
        out->EmitByte(ADD_W);
    }
}

// A load or store of the data of type through the base: by its constant address, the
// base's own code for an address request, through a frame-slot pointer, straight at the
// variable a DataAddress base names, or through the address on the stack.
void ReferenceVar::EmitBasedAccess(CodeGen* gen, Code* out, int32_t type, bool load,
                                   ExprList* indexes, uint32_t offset) {
    Expression* base = ActiveBase();
    if (type == DtypeStr && base->Kind() != ExprKindRefAddr)
        ThrowInternal("unsupported Based type");
    const BasedOps& ops = RequireOps(type, load);
    uint32_t constant = 0;
    Variable* direct = DataAddressVariable(base);
    if ((dimensionCount && indexes) || offset) {
        EmitBasedAddress(gen, out, indexes, nullptr, offset);
        if (ops.stack) out->EmitByte(ops.stack);
    } else if (ConstantAddress(base, constant)) {
        out->EmitOpWord(ops.constant, constant);
    } else if (type == DtypeRef) {
        base->GenerateCode(gen, TargetAddrType, out, 0);
    } else if (FramePointerBase(base, constant)) {
        out->EmitOpWord(ops.framePointer, constant);
    } else if (direct && type != DtypeStr) {
        direct->EmitVmAddressOp(out, DirectOp(direct, ops), 0, 2);
    } else {
        EmitBasedAddress(gen, out, nullptr, nullptr, 0);
        if (ops.stack) out->EmitByte(ops.stack);
    }
}

// A Bit or Nibble through the base (a member of an object a method works on): the address
// of the run at the byte offset, then the index of its bits, 0 for the run's first.
static bool EmitBasedSubByte(ReferenceVar* variable, CodeGen* gen, Code* out, int32_t type,
                             bool load, Expression* index, uint32_t offset) {
    const uint8_t op = SubByteOp(type, load);
    if (!op) return false;
    variable->EmitBasedAddress(gen, out, nullptr, nullptr, offset);
    if (index)
        index->GenerateCode(gen, TargetAddrType, out, 0);
    else
        out->EmitOpWord(PSHI_W, 0);
    out->EmitByte(op);
    return true;
}

void ReferenceVar::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                                 uint32_t offset) {
    if (!IsIndirect()) {
        Variable::EmitVmAddress(gen, wantedType, out, indexes, offset);
        return;
    }
    if (!ActiveBase()) ThrowInternal("missing base expression");
    if (wantedType == DtypeAny) wantedType = dataType;
    int32_t type = dataType;
    if (type == DtypeStruct || type == DtypeClass || wantedType == DtypeRef) type = wantedType;
    type = NarrowAccessType(type, wantedType);
    EmitBasedAccess(gen, out, type, true, indexes, offset);
    ConvertValue(gen, out, type, wantedType);
}

void ReferenceVar::EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                              uint32_t offset) {
    if (!IsIndirect()) {
        Variable::EmitVmLoad(gen, wantedType, out, index, offset);
        return;
    }
    if (!ActiveBase()) ThrowInternal("missing base expression");
    if (EmitBasedSubByte(this, gen, out, wantedType, true, index, offset)) return;
    const BasedOps& ops = RequireOps(wantedType, true);
    EmitBasedAddress(gen, out, nullptr, index, offset);
    if (ops.stack && wantedType != DtypeRef) out->EmitByte(ops.stack);
}

void ReferenceVar::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                      uint32_t offset) {
    if (!IsIndirect()) {
        Variable::EmitVmStoreElement(gen, valueType, out, indexes, offset);
        return;
    }
    if (!ActiveBase()) ThrowInternal("missing base expression");
    const int32_t type = dataType == DtypeStruct || dataType == DtypeClass ? valueType : dataType;
    ConvertValue(gen, out, valueType, type);
    EmitBasedAccess(gen, out, type, false, indexes, offset);
}

void ReferenceVar::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                               Expression* index, uint32_t offset) {
    if (!IsIndirect()) {
        Variable::EmitVmStore(gen, valueType, targetType, out, index, offset);
        return;
    }
    if (!ActiveBase()) ThrowInternal("missing base expression");
    if (targetType == DtypeAddressStore) targetType = valueType = TargetAddrType;
    ConvertValue(gen, out, valueType, targetType);
    if (EmitBasedSubByte(this, gen, out, targetType, false, index, offset)) return;
    const BasedOps& ops = RequireOps(targetType, false);
    EmitBasedAddress(gen, out, nullptr, index, offset);
    out->EmitByte(ops.stack);
}
