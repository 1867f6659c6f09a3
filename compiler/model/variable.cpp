#include "compiler/model/variable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "compiler/core/block.h"
#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "common/util/strings.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/output/vminstr.h"
#include "compiler/routines/procedure.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/unary.h"

namespace {

const char* const Revision = "$Rev: 2394 $";

// Mode bits of a C definition: a definition, an extern declaration.
const uint32_t DefDefinition = 0x1;
const uint32_t DefExtern = 0x2;

// Option bit that allows String arrays (allocated strings).
const uint32_t OptAllocStr = 0x800000;
// Option bit, set by the front end, that turns the array checks of an index list off.
const uint32_t OptNoIndexChecks = 0x200000;
// Longest string a variable may declare.
const uint32_t MaxStringLength = 255;

bool IsCOutput(const CodeGen* gen) {
    return gen && (gen->mode == CodeTypeC || gen->mode == CodeTypeCpp);
}

[[noreturn]] void Throw(uint32_t sourceLine, const char* message) {
    throw new InternalError(sourceLine, __FILE__, Revision, message);
}

// The access code of the variable classes that are not part of this build raises an
// internal error rather than write wrong code.
[[noreturn]] void NotAvailable(uint32_t sourceLine, const char* operation) {
    OwnedStr text(StrCat3(operation, " of a variable is not available", ""));
    auto* error = new InternalError(sourceLine, __FILE__, Revision, nullptr);
    error->SetMessage(text.get(), true);
    throw error;
}

// Frees the expression of a bound cell and makes it the number 0.
void ClearCell(BoundCell& cell) {
    if (cell.isExpression) delete cell.expression;
    cell.isExpression = 0;
    cell.countForm = 0;
    cell.number = 0;
}

// A product of sizes; a size beyond 32 bits stays at the largest one, so that the
// memory checks report it instead of seeing a wrapped small size.
uint32_t SizeProduct(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(a) * b, UINT32_MAX));
}

// The replacement high bound of a failed dimension: one above the low bound.
int32_t BoundAbove(int32_t low) { return low < INT32_MAX ? low + 1 : low; }

// A plain number cut to 16 bits, as the dimension cells keep it.
int32_t Cut16(int32_t value) { return static_cast<int16_t>(value); }

void ReplaceOwned(char*& field, const char* text) {
    std::free(field);
    field = text ? StrDupN(text) : nullptr;
}

}  // namespace

// ---- Messages ----

int32_t Variable::Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VReport(line, MsgError, true, format, args);
    va_end(args);
    return 1;
}

int32_t Variable::FailAt(Block* scope, uint32_t atLine, const char* format, ...) {
    Module* module = scope ? scope->GetModule() : nullptr;
    if (!module) return 1;
    va_list args;
    va_start(args, format);
    module->VMessage(atLine, MsgError, format, args);
    va_end(args);
    return 1;
}

// Gives an expression of the declaration its context, binds its names and checks it;
// the errors found.
int32_t Variable::CheckDeclExpr(Expression* expression, Block* scope) {
    expression->SetContext(scope, scope ? scope->GetProcedure() : nullptr);
    if (int32_t errors = expression->InferType(1)) return errors;
    return expression->Check(0, 0);
}

// ---- Construction ----

Variable::Variable(const char* name, int32_t dataType, Block* block)
    : Variable(name, nullptr, dataType, block) {}

Variable::Variable(const char* name, const DimRecord* dims, int32_t dataType, Block* block)
    : Symbol(name, dataType, block, 0) {
    category = 4;
    CopyDimRecord(dims);
    elementSize = totalSize = DataTypeSize(dataType);
}

void Variable::CopyDimRecord(const DimRecord* dims) {
    if (!dims) return;
    isArray = dims->count != 0;
    if (dims->count <= 0) return;
    dimensionCount = dims->count > MaxDimensions ? MaxDimensions : dims->count;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        lowBounds[i] = dims->lowBounds[i];
        highBounds[i] = dims->highBounds[i];
    }
}

Variable::~Variable() {
    std::free(typeName);
    delete stringLengthExpr;
    delete aliasList;
    delete memberTable;
    std::free(cNameOverride);
    delete initValue;
    SetInitList(nullptr);
    std::free(altName);
    delete elementConstructors;
    delete elementArgs;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        ClearCell(lowBounds[i]);
        ClearCell(highBounds[i]);
    }
}

// ---- Category and names ----

int32_t Variable::Kind() const { return SymVariable; }
const char* Variable::KindName() const { return "variable"; }
const char* Variable::DataTypeName() const {
    const int32_t kind = Kind();
    const bool named = kind == SymVariable || kind == SymAlias || kind == SymParameter ||
                       kind == SymReturnValue || kind == SymStructRef || kind == SymClassRef;
    if (userType && named &&
        (dataType == DtypeEnum || dataType == DtypeStruct || dataType == DtypeClass))
        return userType->TypeName(true);
    return Symbol::DataTypeName();
}

void Variable::Emit(CodeGen* gen, Code* out) { Emit(gen, out, false); }

// The address of a plain scalar is taken with "&"; an array or an indirect variable
// already names an address.
void Variable::Emit(CodeGen* gen, Code* out, bool addressOf) {
    if (addressOf && IsCOutput(gen) && !IsIndirect() && !dimensionCount) out->Append("&");
    Symbol::Emit(gen, out);
}

void Variable::SetCPrefix(const char* text, bool keep) {
    Symbol::SetCPrefix(text, keep);
    if (memberTable)
        for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) s->SetCPrefix(text, keep);
}

const char* Variable::CPrefix() const {
    if (HasExternalCName()) return "";
    return cPrefix ? cPrefix : "vv_";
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
    else if (scope == VisModule || (scope == VisLocal && storageClass == StorageStatic))
        word = "static";
    else if (!(storageClass == StorageStatic || IsReferenced() || IsKept()))
        return false;
    return true;
}

bool Variable::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t mode) {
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
    if ((mode & DefDefinition) && own && storageClass == StorageStatic)
        Initializer(gen, out, initList);
    out->Append(";\n");
    return true;
}

bool Variable::EmitStaticDefinition(int32_t, CodeGen*, Code*, uint32_t) { return false; }

// A structure variable is declared with its structure's C type.
void Variable::EmitCType(CodeGen* gen, Code* out) {
    if (structType)
        structType->EmitCType(gen, out);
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
    if (cNameOverride) {
        out->Append(cNameOverride);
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


void Variable::SetStateFlag(bool value) {
    Symbol::SetStateFlag(value);
    if (memberTable)
        for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure) s->SetStateFlag(value);
}

// A Nibble variable counts its elements in nibbles: its offset is four times the index.
Symbol* Variable::ConstantElement(ExprList* indexes, uint32_t* offset) {
    if (offset) *offset = 0;
    if (!indexes) return dimensionCount == 0 ? this : nullptr;
    if (!dimensionCount) return nullptr;
    std::unique_ptr<Expression> index(BuildIndexExpr(indexes, 0));
    ExprTerm* value = index ? index->GetConstValue(DtypeAny) : nullptr;
    if (!value) return nullptr;
    if (offset) *offset = value->Word() * (dataType == DtypeNibble ? 4 : 1);
    return this;
}

bool Variable::IsModulePrivate() const { return modulePrivate || Symbol::IsModulePrivate(); }

// ---- Uses ----

// A member variable keeps its class in use.
void Variable::MarkUsed() {
    Symbol::MarkUsed();
    if (structType) structType->MarkUsed();
    if (Symbol* owner = GetClass()) owner->MarkUsed();
    MarkMembersUsed();
}

void Variable::MarkUnused() {
    Symbol::MarkUnused();
    if (structType) structType->MarkUnused();
    if (Symbol* owner = GetClass()) owner->MarkUnused();
    MarkMembersUnused();
}

bool Variable::IsReferenced() const {
    if (Symbol::IsReferenced()) return true;
    for (int i = 0; aliasList && i < aliasList->Count(); i++)
        if (static_cast<Symbol*>(aliasList->GetAt(i))->IsReferenced()) return true;
    if (memberTable)
        for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure && s->IsReferenced()) return true;
    return false;
}

uint32_t Variable::UseCount() const {
    uint32_t count = Symbol::UseCount() + aliasUseCount;
    if (memberTable)
        for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure) count += s->UseCount();
    return count;
}

bool Variable::IsDataItem() const { return true; }

void Variable::MarkMembersUsed() {
    if (memberTable)
        for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure) s->MarkUsed();
}

void Variable::MarkMembersUnused() {
    if (memberTable)
        for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure) s->MarkUnused();
}

void Variable::AddAliasUse() {
    aliasUseCount++;
    if (structType) structType->AddInstanceRef();
}

void Variable::DropAliasUse() {
    if (aliasUseCount) aliasUseCount--;
    if (structType) structType->ReleaseInstanceRef();
}

bool Variable::HasAliases() const { return aliasList && aliasList->Count() > 0; }

void Variable::AddAlias(Symbol* alias) {
    if (!aliasList) aliasList = new ObjPtrList(0, 20);
    aliasList->Add(alias, true);
}

void Variable::RemoveAlias(Symbol* alias) {
    if (aliasList) aliasList->Remove(alias);
}

bool Variable::IsReferencedVar() const { return IsReferenced(); }

// ---- Passes ----

int32_t Variable::CheckConstruction() {
    constructionChecked = true;
    return 0;
}

void Variable::Finish() {
    if (finished) return;
    Symbol::Finish();
    if (initValue) initValue->MarkUsage(0);
    for (int i = 0; initList && i < initList->Count(); i++)
        if (auto* value = static_cast<Expression*>(initList->GetAt(i))) value->MarkUsage(0);
}

void Variable::WriteListingHead(FILE* file) {
    Symbol::WriteListing(file);
    if (!dimensionCount) return;
    std::fputc('(', file);
    for (uint32_t i = 0; i < dimensionCount; i++) {
        std::fprintf(file, "%s%d", i ? ", " : "", LowBound(i));
        if (HighBound(i) != LowBound(i)) std::fprintf(file, " to %d", HighBound(i));
    }
    std::fputc(')', file);
}

void Variable::WriteListing(FILE* file) {
    WriteListingHead(file);
    if (addressKnown)
        std::fprintf(file, "[%d]", static_cast<int32_t>(Address()));
    else
        std::fputs("[--]", file);
    if (!IsReferenced()) std::fputs(" (not referenced)", file);
}

void Variable::TypeArguments(ExprList* args) {
    if (args) args->SimplifyAll(DtypeUInt, false);
}

void Variable::EmitValue(CodeGen* gen, Code* out, int32_t wantedType) {
    EmitVmAddress(gen, wantedType, out, nullptr, 0);
}

// Initial values of a static variable are stored by start-up code in TQVM output; in
// C they are part of the definition.
void Variable::EmitInit(CodeGen* gen, Code* out) {
    if (storageClass != StorageStatic || (flags & VarByRef)) return;
    EmitInitialValues(gen, out);
}

void Variable::EmitInitialValues(CodeGen* gen, Code* out) {
    if (gen && gen->mode == CodeTypeVm && AddressKnown()) Initializer(gen, out, initList);
}

// A frame-based reference starts as null; other frame-based variables get their initial
// values.
void Variable::EmitClear(CodeGen* gen, Code* out) {
    if (storageClass != StorageFrame || !gen || !out) return;
    if (!(flags & VarByRef)) {
        EmitInitialValues(gen, out);
        return;
    }
    if (gen->mode != CodeTypeVm) {
        gen->EmitIndent(static_cast<uint32_t>(ScopeDepth()), out);
        if (!dimensionCount) {
            EmitCName(gen, out, 0);
            out->Append(" = 0;\n");
            return;
        }
        out->Append("vdMemSet(");
        EmitCName(gen, out, 0);
        out->Append(", 0, sizeof(");
        EmitCName(gen, out, 0);
        out->Append("));\n");
        return;
    }
    if (!AddressKnown()) return;
    if (!dimensionCount) {
        out->EmitOpWord(PSHI_W, 0);
        out->EmitOpWord(POPR_W, Address());
        return;
    }
    out->EmitOpWord(PSHR_A, Address());
    out->EmitOpWord(PSHI_W, TotalSize());
    out->EmitOpByte(PSHI_B, 0);
    out->EmitOpByte(SCALL, SC_MEMSET);
}

// Only objects of classes and variables with members have anything to destroy.
void Variable::EmitDestroy(CodeGen*, Code*) {}

// ---- Storage and address ----

bool Variable::AddressKnown() const { return addressKnown; }
uint32_t Variable::Address() const { return address; }
bool Variable::OutputFlag() const { return allocated; }
void Variable::SetOutputFlag(bool value) { allocated = value; }

void Variable::AddSize(Symbol* member, uint32_t) {
    if (!member || (member->Kind() != SymVariable && member->Kind() != SymAlias)) return;
    address += member->Address();
    addressKnown = true;
}

void Variable::SetStorageClass(int32_t value) { storageClass = value; }
int32_t Variable::StorageClass() const { return storageClass; }

void Variable::SetAddress(uint32_t value, bool tentative) {
    address = value;
    addressKnown = !tentative;
    if (tentative) return;
    ReleaseNotes();
    if (memberTable)
        for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
            if (s->Kind() != SymProcedure) static_cast<Variable*>(s)->SetAddress(value, false);
}

void Variable::CheckAddressUse() {
    if (!addressKnown)
        ReportAtBlock(block, line, MsgInternal,
                      "attempt to use address of \"%s\" before assignment",
                      Name());
}

int32_t Variable::TakeAddress(Block*, uint32_t, ExprList*) {
    addressTaken = true;
    return 0;
}

bool Variable::CanAccess(CodeGen* gen, Code*, VarVersion*, bool) {
    if (gen && (gen->mode == CodeTypeC || gen->mode == CodeTypeCpp)) return UseCount() != 0;
    return AddressKnown();
}

// ---- Sizes ----

uint32_t Variable::SetElementSize(uint32_t size) {
    elementSize = size;
    uint32_t total = SizeProduct(elementCount, ElementSize());
    totalSize = total;
    if (elementCount > 1) arraySize = total;
    return total;
}

void Variable::ComputeSizes() {
    uint32_t count = 1;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        if (lowBounds[i].isExpression || highBounds[i].isExpression)
            Throw(__LINE__, "unresolved array dimension expression");
        if (highBounds[i].number < lowBounds[i].number) Throw(__LINE__, "invalid array dimensions");
        count = SizeProduct(count, DimensionLength(i));
    }
    elementCount = count;
    totalSize = SizeProduct(ElementSize(), count);
    arraySize = count > 1 ? totalSize : 0;
}

uint32_t Variable::StorageSize() const {
    if (flags & VarByRef) return DataTypeSize(TargetAddrType) * elementCount;
    return totalSize;
}

uint32_t Variable::TotalSize() const { return totalSize; }
uint32_t Variable::TotalSizeOf() const { return totalSize; }
uint32_t Variable::ElementSize() const { return elementSize; }
uint32_t Variable::ElementCount() const { return elementCount; }

uint32_t Variable::BitWidth() const {
    if (dataType == DtypeBit) return 1;
    if (dataType == DtypeNibble) return 4;
    return 8 * DataSize();
}

// ---- Dimensions ----

uint32_t Variable::DimensionLength(uint32_t n) const {
    const int64_t length = static_cast<int64_t>(HighBound(n)) - LowBound(n) + 1;
    return length > 0 ? static_cast<uint32_t>(std::min<int64_t>(length, UINT32_MAX)) : 0;
}

int32_t Variable::LowBound(uint32_t n) const {
    return n < dimensionCount && !lowBounds[n].isExpression ? lowBounds[n].number : 0;
}

int32_t Variable::HighBound(uint32_t n) const {
    return n < dimensionCount && !highBounds[n].isExpression ? highBounds[n].number : 0;
}

int32_t Variable::GetLowBound(uint32_t n) {
    return n < dimensionCount ? ConstBoundValue(&lowBounds[n], 0) : 0;
}

int32_t Variable::GetHighBound(uint32_t n) {
    return n < dimensionCount ? ConstBoundValue(&highBounds[n], 0) : 0;
}

void Variable::SetSingleDimension(int32_t low, int32_t high, bool recompute) {
    for (uint32_t i = 0; i < dimensionCount; i++) {
        ClearCell(lowBounds[i]);
        ClearCell(highBounds[i]);
    }
    dimensionCount = 1;
    lowBounds[0].number = Cut16(low);
    highBounds[0].number = Cut16(high);
    if (recompute) ComputeSizes();
}

void Variable::SetAllLowBounds(int32_t value) {
    for (uint32_t i = 0; i < dimensionCount; i++)
        if (!lowBounds[i].isExpression) lowBounds[i].number = Cut16(value);
}

// The cells are copied as numbers: an expression stays with the variable that owns it.
void Variable::CopyDimensions(const Variable* other) {
    if (!other) return;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        ClearCell(lowBounds[i]);
        ClearCell(highBounds[i]);
    }
    dimensionCount = other->dimensionCount;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        lowBounds[i].number = other->LowBound(i);
        lowBounds[i].countForm = other->lowBounds[i].countForm;
        highBounds[i].number = other->HighBound(i);
        highBounds[i].countForm = other->highBounds[i].countForm;
    }
    elementCount = other->elementCount;
    elementSize = other->elementSize;
    totalSize = other->totalSize;
    arraySize = other->arraySize;
}

int32_t Variable::IndexRangeTest(uint32_t n, int32_t index) const {
    if (dimensionCount == 0 || n >= dimensionCount) return 0;
    if (!lowBounds[n].isExpression && index < lowBounds[n].number) return -1;
    const BoundCell& high = highBounds[n];
    if (!high.isExpression && !high.countForm && index > high.number) return 1;
    return 0;
}

bool Variable::IsArray() const { return isArray; }

int32_t Variable::ConstIndexOffset(ExprList* indexes) {
    uint32_t offset = 0;
    return ConstantElement(indexes, &offset) ? static_cast<int32_t>(offset) : 0;
}

namespace {
ExprTerm* AddressConstant(Block* block, int64_t value) {
    return NewIntegralTerm(block, TargetAddrType, static_cast<uint32_t>(value));
}

Expression* AddressOp(int32_t op, Expression* left, int64_t right, Block* block) {
    return new ExprBinary(op, left, AddressConstant(block, right), block, TargetAddrType);
}

// A copy of an index in the address type: Byte indexes widen, Long ones keep their low
// 16 bits.
Expression* AddressIndex(Expression* index, Block* block) {
    Expression* copy = index->Clone(true);
    const int32_t type = index->DataType();
    if (type == DtypeByte) return new ExprUnary(23, copy, block, DtypeUInt);
    if (type == DtypeLong || type == DtypeULong) return new ExprUnary(25, copy, block, DtypeUInt);
    return copy;
}
}  // namespace

int32_t Variable::NumericBound(const BoundCell& cell, const char* message) const {
    if (cell.isExpression) Throw(__LINE__, message);
    return cell.number;
}

// The byte offset of an element: the first dimension varies fastest, and the low bounds
// are taken off the base offset where the sum can absorb them.
Expression* Variable::BuildIndexExpr(ExprList* indexes, int32_t baseOffset) {
    if (dimensionCount == 0 || !indexes) return nullptr;
    const int64_t size = ElementSize();
    if (size == 0) Throw(__LINE__, "unsupported index variable size");
    int64_t base = baseOffset;
    Expression* result = nullptr;
    if (dimensionCount == 1) {
        Expression* index = indexes->GetExpression();
        if (!index) Throw(__LINE__, "missing index expression");
        const int64_t low = NumericBound(lowBounds[0], "non-constant low bound");
        result = AddressIndex(index, block);
        if (size > 1) result = AddressOp(OpMul, result, size, block);
        if (low && size > 1 && !baseOffset) return AddressOp(OpAdd, result, -(size * low), block);
        base -= size * low;
    } else {
        // Held until complete, so that a fault on the way frees what was built.
        std::unique_ptr<Expression> built;
        int64_t stride = 1;
        ExprList* node = indexes;
        for (uint32_t i = 0; i < dimensionCount; i++, node = node->Next()) {
            if (!node) Throw(__LINE__, "faulty index expression list");
            Expression* index = node->GetExpression();
            if (!index) Throw(__LINE__, "missing index expression");
            const int64_t low = NumericBound(lowBounds[i], "non-constant low bound");
            const int64_t high = NumericBound(highBounds[i], "non-constant high bound");
            Expression* term = AddressIndex(index, block);
            if (low) term = AddressOp(OpSub, term, low, block);
            if (stride > 1) term = AddressOp(OpMul, term, stride, block);
            built.reset(built ? new ExprBinary(OpAdd, built.release(), term, block, TargetAddrType)
                              : term);
            stride *= high - low + 1;
        }
        result = built.release();
        if (size > 1) result = AddressOp(OpMul, result, size, block);
    }
    if (!base) return result;
    auto* sum = new ExprSum(nullptr, block, TargetAddrType);
    sum->AppendOperand(AddressConstant(block, base), false);
    sum->AppendOperand(result, false);
    return sum;
}

// ---- User types ----

void Variable::SetTypeName(const char* text) {
    ReplaceOwned(typeName, text);
    userType = nullptr;
}

void Variable::SetUserType(UserType* type) {
    SetTypeName(nullptr);
    structType = nullptr;
    classType = nullptr;
    if (!type) return;
    const int32_t kind = type->Kind();
    if (kind != SymEnum && kind != SymStruct && kind != SymClass) return;
    userType = type;
    if (kind == SymStruct) structType = dynamic_cast<Struct*>(type);
    typeName = StrDupN(type->Name());
}

// A type name is looked up from the variable's block; only a user type answers.
UserType* Variable::GetUserType(bool resolve) {
    if (userType || !resolve || !typeName || !block) return userType;
    Symbol* found = block->FindSymbol(typeName, nullptr, 0, 4);
    if (!found) return nullptr;
    const int32_t kind = found->Kind();
    return kind == SymEnum || kind == SymStruct || kind == SymClass ? static_cast<UserType*>(found)
                                                                    : nullptr;
}

// ---- Names and attributes ----

void Variable::ParseAttributes(StringList* attributes) {
    if (!attributes) return;
    for (int i = attributes->Count() - 1; i >= 0; i--) {
        const char* text = attributes->GetAt(i);
        if (!text || !*text) {
            attributes->RemoveAt(i);
            continue;
        }
        const char* colon = std::strchr(text, ':');
        if (!colon || colon - text != 5 || CompareUpperN(text, "ALIAS", 5) != 0) continue;
        OwnedStr value(StrDupN(colon + 1));
        SetCNameOverride(TrimBoth(value.get()), true);
        attributes->RemoveAt(i);
    }
}

void Variable::SetCNameOverride(const char* text, bool copy) {
    std::free(cNameOverride);
    cNameOverride = nullptr;
    if (!text || !*text) {
        if (text && !copy) std::free(const_cast<char*>(text));
        return;
    }
    cNameOverride = copy ? StrDupN(text) : const_cast<char*>(text);
}

void Variable::SetAltName(const char* text, bool copy) {
    std::free(altName);
    altName = nullptr;
    if (text && *text) altName = copy ? StrDupN(text) : const_cast<char*>(text);
}

const char* Variable::NameForString() const { return altName ? altName : Name(); }

char* Variable::PrefixedName(const char* prefix) const { return StrCat3(prefix, Name(), ""); }
char* Variable::NameCopy() const { return StrDupN(Name()); }

void Variable::SetStringLengthExpr(Expression* expression) {
    delete stringLengthExpr;
    stringLengthExpr = expression;
}

void Variable::SetInitValue(Expression* value) {
    delete initValue;
    initValue = value;
}

void Variable::SetInitList(ObjPtrList* list) {
    for (int i = 0; initList && i < initList->Count(); i++)
        delete static_cast<Expression*>(initList->GetAt(i));
    delete initList;
    initList = list;
}

void Variable::SetLoopIndex(bool on) {
    loopIndex = on;
    Symbol::SetStateFlag(!on);
    SetLoopFlag(!on);
}

Expression* Variable::TypedLiteral(Expression* term) {
    ExprTerm* constant = term ? term->GetConstValue(dataType, 1) : nullptr;
    return constant ? constant : term;
}

bool Variable::QueryCapability(int32_t code) const {
    switch (code) {
    case 0:
    case 5:
        return LoopFlag();
    case 1:
    case 4:
        return StateFlag();
    case 2:
    case 6:
        return true;
    case 3:
        return IsAddressable();
    default:
        return false;
    }
}

// ---- Small answers of the base class ----

int32_t Variable::CheckStructContent() { return 0; }
bool Variable::IsValueTracked() const { return valueTracked; }
int32_t Variable::InitialValueState() const { return initialValueState; }
bool Variable::AddressTaken() const { return addressTaken; }
void Variable::SetAddressTaken(bool value) { addressTaken = value; }
bool Variable::IsVolatile() const { return isVolatile; }
void Variable::SetVolatile(bool value) { isVolatile = value; }
bool Variable::HasOwnStorage() const { return ownStorage; }
void Variable::SetOwnStorage(bool value) { ownStorage = value; }
bool Variable::IsBased() const { return false; }
bool Variable::IsStringTemp() const { return false; }
bool Variable::IsAlias() const { return false; }
bool Variable::IsDirectlyNamed() const { return true; }
Expression* Variable::BaseExpression() const { return nullptr; }
void Variable::SetBaseValue(Expression*) {}
bool Variable::IsIndirect() const { return false; }
bool Variable::IsHoistedStatic() const { return false; }
bool Variable::IsAddressable() const { return true; }
void Variable::CheckHostAlignment() {}
void Variable::EmitVmBlockRead(CodeGen*, Code*, Expression*, Expression*, uint32_t) {}
void Variable::EmitVmBlockReadStack(CodeGen*, Code*, Expression*, int32_t, uint32_t) {}
void Variable::EmitVmBlockWrite(CodeGen*, Code*, Expression*, Expression*, uint32_t) {}
void Variable::EmitVmBlockWriteStack(CodeGen*, Code*, Expression*, int32_t, uint32_t) {}
void Variable::EmitReadText(CodeGen*, Code*, int32_t, Expression*) {}
void Variable::EmitAssignAt(CodeGen*, Code*, int32_t, Expression*, Expression*) {}
// Class types answer through their structure part once classes are built.
bool Variable::AggregateFlag(uint32_t mask) const {
    return structType && structType->NeedsAttr(mask);
}
bool Variable::IsDeviceRegister() const { return false; }
void Variable::SetDeviceRegister(bool) {}
bool Variable::IsIntegral() const { return TypeHasAttr(dataType, AttrIntegral); }
uint32_t Variable::ByteOffset() const { return 0; }
uint32_t Variable::BitShift() const { return 0; }
Variable* Variable::Host() const { return nullptr; }
uint32_t Variable::HostQuery() const { return 0; }
void Variable::TypeHook() {}
bool Variable::IsSubByteType() const { return false; }
bool Variable::IsSubByteMember() const { return false; }
void Variable::MemberHook() {}
const char* Variable::StorageAttribute() const { return nullptr; }
void Variable::DescHook1(CodeGen*, Code*) {}
void Variable::DescHook2(CodeGen*, Code*) {}
void Variable::EmitCInitCode(CodeGen*, Code*) {}
void Variable::StrCast(CodeGen*, Code*) {}

// ---- Value versions ----

VarVersion* Variable::VersionInBlock(Block* scope) {
    return scope ? scope->CurrentVersion(this) : nullptr;
}

VarVersion* Variable::CurrentVersion() { NotAvailable(__LINE__, "value tracking"); }
VarVersion* Variable::NewVersion(bool) { NotAvailable(__LINE__, "value tracking"); }
void Variable::SetCurrentVersion(VarVersion*) { NotAvailable(__LINE__, "value tracking"); }
void Variable::ResetVersion() { currentVersion = firstVersion; }
VarVersion* Variable::FirstVersion() const { return firstVersion; }

// ---- Access code and C text of other parts of the data model ----

void Variable::EmitIncrementRef(CodeGen*, Code*, ExprTerm*, ExprList*) {
    NotAvailable(__LINE__, "the increment code");
}
void Variable::EmitDecrementRef(CodeGen*, Code*, ExprTerm*, ExprList*) {
    NotAvailable(__LINE__, "the decrement code");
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
    Throw(__LINE__, "unexpected initialization type");
}

// Static data starts as zero: a single zero value needs no initializer.
static bool IsOmittedStaticValue(const ExprTerm* constant, int32_t storage) {
    const int32_t type = constant->DataType();
    if (type == DtypeStr) return true;
    if (storage != StorageStatic) return false;
    if (type == DtypeSng || type == DtypeDoub) return constant->Real() == 0.0;
    return TypeHasAttr(type, AttrIntegral | AttrEnum) && constant->Word() == 0;
}

void Variable::InitValue(CodeGen* gen, Code* out, Expression* value, uint32_t element,
                         bool inList) {
    if (!value) return;
    const bool cOutput = gen->mode == CodeTypeC || gen->mode == CodeTypeCpp;
    if (!inList) {
        if (ExprTerm* constant = value->GetConstValue(DtypeAny)) {
            if (IsOmittedStaticValue(constant, storageClass)) return;
            value = constant;
        }
    }
    if (cOutput) {
        if (!inList) out->Append(" = ");
        value->GenerateCode(gen, dataType, out, 0);
        return;
    }
    value->GenerateCode(gen, dataType, out, 0);
    EmitVmStoreElement(gen, dataType, out, nullptr, inList ? element * DataTypeSize(dataType) : 0);
}

void Variable::Initializer(CodeGen* gen, Code* out, ObjPtrList* values) {
    const bool cOutput = gen->mode == CodeTypeC || gen->mode == CodeTypeCpp;
    if (values && values->Count() && cOutput) {
        if (dimensionCount > 2) Throw(__LINE__, "unexpected array size");
        ArrayInitRows(0, gen, out, values);
        return;
    }
    if (values && values->Count()) {
        for (int i = 0; i < values->Count(); i++)
            InitValue(gen, out, static_cast<Expression*>(values->GetAt(i)), i, true);
        return;
    }
    if (initValue) InitValue(gen, out, initValue, 0, false);
}

// The first declared dimension varies fastest, so C declares the dimensions reversed.
void Variable::DimText(CodeGen*, Code* out, bool reverse) {
    for (uint32_t i = 0; i < dimensionCount; i++) {
        uint32_t n = reverse ? dimensionCount - 1 - i : i;
        out->Printf("[%u]", DimensionLength(n));
    }
}
uint32_t Variable::TypeTraits() const { return 0; }
// The arguments of vdGetBit, vdSetBit, vdGetNib and vdSetNib: the byte's address and
// the bit (or nibble) inside it.
void Variable::BitNibAccessArgs(CodeGen* gen, Code* out, int32_t access, int32_t type,
                                ExprList* indexes, ExprTerm*, Expression* index,
                                Expression* addressExpr, uint32_t bytes, uint32_t bit) {
    if (access != AccessAddress)
        out->Printf("%s%s((%s *)", access == AccessSet ? "vdSet" : "vdGet",
                    type == DtypeBit ? "Bit" : "Nib", "uint8_t");
    if (addressExpr) {
        addressExpr->GenerateCode(gen, DtypeUInt, out, 0);
    } else {
        if (!dimensionCount) out->Append("&");
        EmitCName(gen, out, 0);
        WriteCElementRef(gen, out, indexes);
    }
    if (bytes + bit / 8) out->Printf(" + %u", bytes + bit / 8);
    if (access == AccessAddress) return;
    out->Append(", ");
    const uint32_t position = type == DtypeNibble ? (bit >> 2) & 1 : bit & 7;
    if (index) {
        index->GenerateCode(gen, DtypeUInt, out, 0);
        if (position) out->Printf(" + %u", position);
    } else {
        out->Printf("%u", position);
    }
    out->Append(access == AccessSet ? ", " : ")");
}

// ---- Declaration check ----

int32_t Variable::Check() {
    if (CheckDone()) return 0;
    Symbol::Check();
    if (!block) Throw(__LINE__, "missing module");
    int32_t type = dataType;
    int32_t errors = CheckIdentifier();
    if (type == DtypeUserType || type == DtypeStruct || type == DtypeClass)
        errors += ResolveType(type);
    if (TypeHasAttr(type, AttrUserType)) errors += CheckPublicType();
    if ((flags & VarByRef) && !(flags & VarImplicit1D))
        SetElementSize(DataTypeSize(TargetAddrType));
    if (stringLengthExpr) errors += CheckStringLength();
    if (dimensionCount) {
        errors += CheckDims();
    } else if (flags & VarImplicit1D) {
        SetSingleDimension(1, 0x7FFF, false);
        totalSize = DataTypeSize(TargetAddrType);
    }
    RegisterStringType();
    errors += CheckInitialization(type);
    if (dimensionCount) stringMemberCount *= elementCount;
    return errors;
}

// The initial values: a list for an array, one value for a scalar.
int32_t Variable::CheckInitialization(int32_t type) {
    if (!initValue) {
        if (!initList) return 0;
        if (type == DtypeStruct)
            return Fail("\"%s\", a structure cannot have an initialization value", Name());
        if (dimensionCount == 0)
            return Fail("\"%s\", improper scalar variable initialization", Name());
        if (type != DtypeClass && static_cast<uint32_t>(initList->Count()) > elementCount)
            return Fail("too many initialization values for \"%s\", element count is %u",
                        Name(), elementCount);
        return 0;
    }
    if (flags & VarByRef)
        return Fail("\"%s\", a reference cannot have an initialization value", Name());
    if (type == DtypeStruct)
        return Fail("\"%s\", a structure cannot have an initialization value", Name());
    if (type == DtypeClass && classType) return 0;
    if (dimensionCount) return Fail("\"%s\", improper array initialization", Name());
    int32_t errors = CheckDeclExpr(initValue, block);
    if (errors) return errors;
    errors = CheckAssignment(type, nullptr, initValue, block, line, nullptr);
    if (!initValue->GetConstValue(DtypeAny))
        errors += Fail("the initialization value for \"%s\" must be constant", Name());
    return errors;
}

// The noun of a user type in messages; null for types without the check.
static const char* UserTypeNoun(int32_t type) {
    switch (type) {
    case DtypeEnumType: case DtypeEnum: return "enumeration";
    case DtypeStructType: case DtypeStruct: return "structure";
    case DtypeClassType: case DtypeClass: return "class";
    case 30: return "union";
    default: return nullptr;
    }
}

int32_t Variable::CheckPublicType() {
    UserType* type = identifierCheck ? GetUserType(true) : nullptr;
    const char* noun = type ? UserTypeNoun(type->DataType()) : nullptr;
    if (!noun || Kind() == SymClassRef || Kind() == SymStructRef) return 0;
    if (type->HasExternalCName() || !type->IsPrivate() || IsSystemDefined() || IsPrivate())
        return 0;
    return Fail("a Public variable cannot have a type that is a Private %s", noun);
}

// The user type found by name decides the kind of the variable; without one the type
// stays a user type.
int32_t Variable::ResolveUserTypeKind(int32_t& type) {
    UserType* found = GetUserType(true);
    if (!found) return 0;
    switch (found->DataType()) {
    case DtypeEnumType: case DtypeEnum: type = DtypeEnum; break;
    case DtypeStructType: case DtypeStruct: type = DtypeStruct; break;
    case DtypeClassType: case DtypeClass: type = DtypeClass; break;
    case DtypeUndefined: type = DtypeUndefined; break;
    default: Throw(__LINE__, "unexpected user-defined type");
    }
    dataType = type;
    return 0;
}

int32_t Variable::ResolveType(int32_t& type) {
    if (!block) Throw(__LINE__, "missing module");
    int32_t errors = 0;
    if (type == DtypeUserType) errors += ResolveUserTypeKind(type);
    if (!IsAggregateType(type)) return errors;
    if (UserType* found = GetUserType(true)) {
        // The resolved type is kept, so that its name and its members answer later.
        SetUserType(found);
        found->Resolve();
        errors += found->Check();
        SetElementSize(found->DataSize());
        errors += found->CheckSpecial();
        if (type == DtypeStruct) errors += ResolveStructType();
        return errors;
    }
    Module* module = GetModule();
    const char* text = typeName ? typeName : "";
    if (LanguageMode() != LangVandrel)
        errors += Fail("\"%s\" is not a known type or enumeration", text);
    else if (module && (module->OptionWord() & OptObjects))
        errors += Fail("\"%s\" is not a known type, class, structure or enumeration", text);
    else
        errors += Fail("\"%s\" is not a known type, structure or enumeration", text);
    type = DtypeUndefined;
    dataType = DtypeUndefined;
    return errors;
}

// Structures are a language feature of Vandrel; their variables are not value tracked.
int32_t Variable::ResolveStructType() {
    if (LanguageMode() != LangVandrel) {
        structType = nullptr;
        dataType = DtypeUndefined;
        return Fail("'Structure' type is only available in Vandrel language mode");
    }
    valueTracked = false;
    return BuildMemberTable();
}

// A structure variable reaches its members through a table of references built over
// it; the members of a structure are no instances and have none.
int32_t Variable::BuildMemberTable() {
    const int32_t kind = Kind();
    if (memberTable || !structType || kind == SymStructMember || kind == SymClassMember) return 0;
    memberTable = structType->MakeRefTable(this);
    int32_t errors = 0;
    for (Symbol* s = memberTable ? memberTable->Head() : nullptr; s; s = s->NextInTable())
        errors += s->Check();
    return errors;
}

int32_t Variable::CheckDims() {
    if (dataType == DtypeStr && !(block->OptimizeFlags() & OptAllocStr))
        return Fail("array of type String is allowed only if Option AllocStr is in effect");
    return EvalDimensions();
}

// The folded number of one bound; false (with the errors counted) when it fails.
bool Variable::EvalBound(BoundCell& cell, int32_t& value, int32_t& errors) {
    if (!cell.isExpression) {
        value = cell.number;
        return true;
    }
    if (!cell.expression) {
        errors += Fail("missing array dimension expression");
        return false;
    }
    if (int32_t found = CheckDeclExpr(cell.expression, block)) {
        errors += found;
        return false;
    }
    ExprTerm* constant = cell.expression->GetConstValue(DtypeAny);
    if (!constant || !TypeHasAttr(constant->DataType(), AttrIntegral | AttrUndefined)) {
        errors += Fail("array dimension must be a constant integral expression");
        return false;
    }
    value = static_cast<int32_t>(constant->Word());
    if (cell.countForm && value) value--;
    return true;
}

int32_t Variable::EvalDimensions() {
    int32_t errors = 0;
    bool failed = false;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        int32_t low = 0;
        int32_t high = 0;
        failed = !EvalBound(lowBounds[i], low, errors) || failed;
        if (failed) low = 0;
        failed = !EvalBound(highBounds[i], high, errors) || failed;
        if (failed) high = BoundAbove(low);
        ClearCell(lowBounds[i]);
        ClearCell(highBounds[i]);
        lowBounds[i].number = low;
        highBounds[i].number = high;
        if (failed) continue;
        if (high < low || (high == low && LanguageMode() == LangBasicX)) {
            errors += Fail("invalid dimension range - %s(%d to %d)", Name(), low, high);
            // The sizes must still be computable: the dimension takes its replacement.
            highBounds[i].number = high < low ? BoundAbove(low) : high;
        }
    }
    ComputeSizes();
    return errors;
}

int32_t Variable::CheckStringLength() {
    if (int32_t errors = CheckDeclExpr(stringLengthExpr, block)) return errors;
    ExprTerm* constant = stringLengthExpr->GetConstValue(DtypeAny);
    if (!constant || !TypeHasAttr(constant->DataType(), AttrIntegral))
        return Fail("string length must be a constant integral expression");
    uint32_t length = constant->Word();
    if (length == 0) return Fail("string length must be greater than zero");
    if (length > MaxStringLength)
        return Fail("string length must be less than %u", MaxStringLength + 1);
    SetElementSize(length + 2);
    return 0;
}

void Variable::RegisterStringType() {
    const int32_t kind = StringKind();
    Compiler* compiler = GetCompiler();
    if ((kind != DtypeStrFixed && kind != DtypeStrBounded) || !compiler ||
        (CodeGenKind() != CodeTypeC && CodeGenKind() != CodeTypeCpp) || elementSize < 2)
        return;
    char name[32];
    FixedStrTypeName(name, sizeof name, kind, elementSize);
    if (compiler->FindCType(name)) return;
    auto* type = new CType(name);
    char line[64];
    type->AddText("typedef struct\n");
    type->AddText("{\n");
    type->AddText("\tuint8_t len;\n");
    type->AddText("\tuint8_t type;\n");
    std::snprintf(line, sizeof line, "\tuint8_t chars[%u];\n", elementSize - 2);
    type->AddText(line);
    std::snprintf(line, sizeof line, "} %s;\n", name);
    type->AddText(line);
    type->MarkUsed();
    if (!compiler->RegisterCType(type)) {
        delete type;
        Throw(__LINE__, "failed to register data type");
    }
}

bool Variable::IsAggregateType(int32_t type) {
    return type == DtypeEnum || type == DtypeStruct || type == DtypeClass || type == DtypeUserType;
}

bool Variable::IsTypeCompatible(Expression* value) {
    if (!value || dataType == DtypeNull) return false;
    switch (dataType) {
    case DtypeEnumMbr:
    case DtypeEnum:
        return userType && userType->Kind() == SymEnum &&
               static_cast<Enum*>(userType)->MatchesExpr(value);
    case DtypeStruct:
    case DtypeClass:
        return false;
    default:
        return TypeMatches(dataType, value->DataType());
    }
}

// ---- Assignment and indexing ----

static bool ReadsVariable(Expression* value) {
    return value->Kind() == ExprKindTerm && static_cast<ExprTerm*>(value)->VariableOf();
}

int32_t Variable::CheckAssignment(int32_t leftType, Expression*, Expression* value, Block* scope,
                                  uint32_t atLine, const char* leftName) {
    if (!value || !scope) return 0;
    if (!leftName) leftName = ::DataTypeName(leftType);
    auto conflict = [&]() {
        return FailAt(scope, atLine, "assignment type conflict; left:%s, right:%s", leftName,
                      value->TypeName(0));
    };
    // The capability is a fact of the variable a value reads; constants and computed
    // values always qualify.
    if (ReadsVariable(value) && !value->QueryCapability(0, 1))
        return FailAt(scope, atLine, "illegal assignment value expression");
    if (leftType == DtypeEnum) {
        int32_t right = value->DataType();
        if (right == DtypeUndefined) return 0;
        if ((right == DtypeEnum || right == DtypeEnumMbr) && IsTypeCompatible(value)) return 0;
        return conflict();
    }
    if (leftType == DtypeVoid)
        return FailAt(scope, atLine, "%s",
                      (flags & VarByRef) ? "cannot assign through a void pointer"
                                         : "cannot assign to a void type");
    if (!TypeMatches(leftType, value->DataType())) return conflict();
    return 0;
}

int32_t Variable::CheckIndexing(Block* scope, uint32_t atLine, ExprList* indexes, int32_t mode) {
    const bool unchecked = scope && (scope->OptimizeFlags() & OptNoIndexChecks);
    if (!IsDataItem())
        return FailAt(scope, atLine, "\"%s\" is is not allowed to be indexed", Name());
    const uint32_t count = indexes ? static_cast<uint32_t>(indexes->Count()) : 0;
    if (!unchecked) {
        if (dimensionCount == 0)
            return FailAt(scope, atLine, "illegal indexing of non-array \"%s\"", Name());
        if (mode == 3 && count == 0) return 0;
        if ((count || (mode != 4 && mode != 5)) && count != dimensionCount)
            return FailAt(scope, atLine, "array \"%s\" requires %u index expression%s", Name(),
                          dimensionCount, dimensionCount > 1 ? "s" : "");
    }
    int32_t errors = 0;
    uint32_t n = 0;
    for (ExprList* item = indexes; item; item = item->Next()) {
        Expression* index = item->GetExpression();
        n++;
        if (!index) continue;
        errors += CheckDeclExpr(index, scope);
        if (!unchecked && !TypeHasAttr(index->DataType(), AttrIntegral | AttrUndefined))
            errors += FailAt(scope, atLine,
                             "index %u of array \"%s\" is not an integral expression", n, Name());
    }
    return errors;
}

// ---- TQVM access code ----

namespace {

// The type of a store request that stores an address.
const int32_t StoreAddressType = 37;

// The instructions of one access width: frame, static and indirect forms. The address
// class has no indirect load, since the address is the value.
struct VmOps {
    uint8_t frameLoad, frameStore, staticLoad, staticStore, indirectLoad, indirectStore;
};

const VmOps ByteOps{PSHR_B, POPR_B, PSHA_B, POPA_B, PSHIS_B, POPIS_B};
const VmOps WordOps{PSHR_W, POPR_W, PSHA_W, POPA_W, PSHIS_W, POPIS_W};
const VmOps DwordOps{PSHR_D, POPR_D, PSHA_D, POPA_D, PSHIS_D, POPIS_D};
const VmOps StringOps{PSHR_A, POPR_S, PSHI_W, POPA_S, 0, POPIS_S};
const VmOps AddressOps{PSHR_A, 0, PSHI_W, 0, 0, 0};

// The operand class of a type; strings, structures and objects load as addresses.
const VmOps* ClassOps(int32_t type, bool load) {
    switch (type) {
    case DtypeBool: case DtypeByte: case DtypeBit: case DtypeNibble: return &ByteOps;
    case DtypeInt: case DtypeUInt: case DtypeEnum: return &WordOps;
    case DtypeRef: return load ? &AddressOps : &WordOps;
    case DtypeLong: case DtypeULong: case DtypeSng: case DtypeDoub: return &DwordOps;
    case DtypeStr: return load ? &AddressOps : &StringOps;
    case DtypeStruct: case DtypeClass: return load ? &AddressOps : nullptr;
    default: return nullptr;
    }
}

// The width of an integral access, for narrowing; 0 for other types.
uint32_t IntegralWidth(int32_t type) {
    switch (type) {
    case DtypeBool: case DtypeByte: return 1;
    case DtypeInt: case DtypeUInt: case DtypeEnum: return 2;
    case DtypeLong: case DtypeULong: return 4;
    default: return 0;
    }
}

// The constant value of an index expression; false when it varies.
bool ConstantIndex(Expression* index, uint32_t& value) {
    value = 0;
    if (!index) return true;
    ExprTerm* constant = index->GetConstValue(DtypeAny);
    if (!constant) return false;
    value = constant->Word();
    return true;
}

void EmitIndirect(Code* out, uint8_t op) {
    if (op) out->EmitByte(op);
}

}  // namespace

// A byte read of a 16- or 32-bit variable, or a word read of a 32-bit one, reads only
// the low part.
int32_t Variable::NarrowAccessType(int32_t stored, int32_t wanted) {
    const uint32_t have = IntegralWidth(stored), want = IntegralWidth(wanted);
    return have && want && want < have ? wanted : stored;
}

// An alias answers with its host's storage class.
bool Variable::IsFrameBased() const { return StorageClass() == StorageFrame; }

// The address of an element at a varying byte offset: through the stored reference of
// a ByRef variable, else from the variable's own address at base.
void Variable::PushVaryingElement(CodeGen* gen, Code* out, Expression* index, uint32_t base) {
    const bool frame = IsFrameBased();
    if (flags & VarByRef) {
        out->EmitOpWord(frame ? PSHR_W : PSHA_W, base);
        index->GenerateCode(gen, TargetAddrType, out, 0);
        out->EmitByte(ADD_W);
        return;
    }
    if (index->Kind() == ExprKindSum) {
        // The variable's address joins the sum, which folds every constant into one.
        std::unique_ptr<ExprSum> sum(static_cast<ExprSum*>(index->Clone(true)));
        sum->AddVariable(this);
        if (base != Address()) sum->AddConstant(TargetAddrType, base - Address());
        sum->GenerateCode(gen, TargetAddrType, out, 0);
        return;
    }
    index->GenerateCode(gen, TargetAddrType, out, 0);
    out->EmitOpWord(PSHI_W, base);
    out->EmitByte(ADD_W);
    if (frame) out->EmitByte(ADDBP);
}

void Variable::EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                          uint32_t offset) {
    const VmOps* ops = ClassOps(wantedType, true);
    if (!ops) Throw(__LINE__, "unsupported data type");
    CheckAddressUse();
    const bool frame = IsFrameBased(), byRef = flags & VarByRef;
    uint32_t base = Address();
    if (!frame && !byRef) {
        base += offset;
        offset = 0;
    }
    if (VmSubByteAccess(gen, true, wantedType, out, base + offset, index)) return;
    uint32_t k = 0;
    if (!ConstantIndex(index, k)) {
        PushVaryingElement(gen, out, index, byRef ? base + offset : base);
        if (!byRef) out->EmitIncDec(static_cast<int32_t>(offset), DtypeUInt);
        if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
        return;
    }
    if (!byRef) {
        if (wantedType == DtypeRef) {
            out->EmitOpWord(frame ? PSHR_A : PSHI_W, base + k);
            out->EmitIncDec(static_cast<int32_t>(offset), DtypeUInt);
        } else {
            out->EmitOpWord(frame ? ops->frameLoad : ops->staticLoad, base + k + offset);
        }
        return;
    }
    if (wantedType == DtypeRef)
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, base);
    else
        out->EmitOpWord(frame ? PSHR_W : PSHA_W, base);
    out->EmitIncDec(static_cast<int32_t>(offset + k), DtypeUInt);
    if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
}

void Variable::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                             uint32_t offset) {
    if (wantedType == DtypeAny) wantedType = dataType;
    int32_t type = dataType;
    if (type == DtypeStruct || type == DtypeClass || wantedType == DtypeRef) type = wantedType;
    type = NarrowAccessType(type, wantedType);
    const VmOps* ops = ClassOps(type, true);
    if (!ops) Throw(__LINE__, "unsupported array type");
    CheckAddressUse();
    const bool frame = IsFrameBased(), byRef = flags & VarByRef;
    const bool implicit = flags & VarImplicit1D;
    const uint32_t a = Address() + offset;
    const uint8_t pushStored = frame ? PSHR_W : PSHA_W;
    if (dimensionCount && indexes) {
        std::unique_ptr<Expression> index(
            BuildIndexExpr(indexes, implicit ? 0 : static_cast<int32_t>(a)));
        if (!index) Throw(__LINE__, "failed to generate array index expression");
        uint32_t k = 0;
        const bool constant = ConstantIndex(index.get(), k);
        if (implicit) {
            index->GenerateCode(gen, TargetAddrType, out, 0);
            out->EmitOpWord(pushStored, a);
            out->EmitByte(ADD_W);
            if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
        } else if (wantedType == DtypeRef || byRef) {
            if (constant) {
                out->EmitOpWord(frame ? PSHR_A : PSHI_W, k);
            } else {
                index->GenerateCode(gen, DtypeInt, out, 0);
                if (frame) out->EmitByte(ADDBP);
            }
            if (byRef) {
                out->EmitByte(PSHIS_W);
                if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
            }
        } else if (constant) {
            out->EmitOpWord(frame ? ops->frameLoad : ops->staticLoad, k);
        } else {
            index->GenerateCode(gen, DtypeInt, out, 0);
            if (frame) out->EmitByte(ADDBP);
            EmitIndirect(out, ops->indirectLoad);
        }
    } else if (implicit) {
        if (wantedType != DtypeRef) Throw(__LINE__, "missing array index");
        out->EmitOpWord(pushStored, a);
    } else if (byRef) {
        out->EmitOpWord(pushStored, a);
        if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
    } else if (wantedType == DtypeRef) {
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, a);
    } else {
        out->EmitOpWord(frame ? ops->frameLoad : ops->staticLoad, a);
    }
    ConvertValue(gen, out, type, wantedType);
}

void Variable::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                           Expression* index, uint32_t offset) {
    const bool addressStore = targetType == StoreAddressType;
    if (addressStore) targetType = valueType = TargetAddrType;
    ConvertValue(gen, out, valueType, targetType);
    const VmOps* ops = ClassOps(targetType, false);
    if (!ops) Throw(__LINE__, "unsupported data type");
    CheckAddressUse();
    const bool frame = IsFrameBased(), byRef = flags & VarByRef;
    const uint32_t a = Address() + offset;
    if (VmSubByteAccess(gen, false, targetType, out, a, index)) return;
    uint32_t k = 0;
    if (!ConstantIndex(index, k)) {
        PushVaryingElement(gen, out, index, a);
        out->EmitByte(ops->indirectStore);
    } else if (byRef && !addressStore) {
        out->EmitOpWord(frame ? PSHR_W : PSHA_W, a);
        out->EmitIncDec(static_cast<int32_t>(k), DtypeUInt);
        out->EmitByte(ops->indirectStore);
    } else {
        out->EmitOpWord(frame ? ops->frameStore : ops->staticStore, a + k);
    }
}

void Variable::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out,
                                  ExprList* indexes, uint32_t offset) {
    int32_t type = dataType == DtypeStruct || dataType == DtypeClass ? valueType : dataType;
    const bool addressStore = valueType == StoreAddressType;
    if (addressStore) type = valueType = TargetAddrType;
    ConvertValue(gen, out, valueType, type);
    const VmOps* ops = ClassOps(type, false);
    if (!ops) Throw(__LINE__, "unsupported array type");
    CheckAddressUse();
    const bool frame = IsFrameBased(), byRef = (flags & VarByRef) && !addressStore;
    const bool implicit = flags & VarImplicit1D;
    const uint32_t a = Address() + offset;
    const uint8_t pushStored = frame ? PSHR_W : PSHA_W;
    const uint8_t direct = frame ? ops->frameStore : ops->staticStore;
    if (!(dimensionCount && indexes)) {
        if (byRef) {
            out->EmitOpWord(pushStored, a);
            out->EmitByte(ops->indirectStore);
        } else {
            out->EmitOpWord(direct, a);
        }
        return;
    }
    std::unique_ptr<Expression> index(
        BuildIndexExpr(indexes, implicit ? 0 : static_cast<int32_t>(a)));
    if (!index) Throw(__LINE__, "failed to generate array index expression");
    uint32_t k = 0;
    if (implicit) {
        index->GenerateCode(gen, TargetAddrType, out, 0);
        out->EmitOpWord(pushStored, a);
        out->EmitByte(ADD_W);
    } else if (ConstantIndex(index.get(), k)) {
        if (!byRef) {
            out->EmitOpWord(direct, k);
            return;
        }
        out->EmitOpWord(pushStored, k);
    } else {
        index->GenerateCode(gen, DtypeInt, out, 0);
        if (frame) out->EmitByte(ADDBP);
        if (byRef) out->EmitByte(PSHIS_W);
    }
    out->EmitByte(ops->indirectStore);
}

// A value of the wanted type, or of no particular one, needs no conversion code.
void Variable::ConvertValue(CodeGen* gen, Code* out, int32_t fromType, int32_t toType) {
    if (fromType == toType || toType == DtypeAny) return;
    if (!EmitTypeConversion(gen, out, fromType, toType, nullptr))
        ReportAtBlock(block, line, MsgInternal, "unexpected type conversion requested");
}

bool Variable::VmElementAddress(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset,
                                bool frame) {
    if (!(dimensionCount && indexes)) {
        if (offset) out->EmitOpWord(PSHI_W, offset);
        return offset != 0;
    }
    std::unique_ptr<Expression> index(BuildIndexExpr(indexes, static_cast<int32_t>(offset)));
    if (!index) Throw(__LINE__, "failed to generate array index expression");
    uint32_t k = 0;
    if (ConstantIndex(index.get(), k)) {
        if (frame)
            out->EmitOpWord(PSHR_A, k);
        else if (k)
            out->EmitOpWord(PSHI_W, k);
        return frame || k;
    }
    index->GenerateCode(gen, DtypeInt, out, 0);
    if (frame) out->EmitByte(ADDBP);
    return true;
}

// A static variable placed later gets its address added to the operand by the fixup of
// a symbol reference.
void Variable::EmitVmAddressOf(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) {
    const bool frame = IsFrameBased();
    const bool late = !frame && !AddressKnown();
    if (!late) CheckAddressUse();
    const uint32_t a = (late ? 0 : Address()) + offset;
    if (!(dimensionCount && indexes)) {
        if (late) out->AddSymbolRef(this, out->Size() + 1, true);
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, a);
        return;
    }
    std::unique_ptr<Expression> index(BuildIndexExpr(indexes, static_cast<int32_t>(a)));
    if (!index) Throw(__LINE__, "failed to generate array index expression");
    uint32_t k = 0;
    if (ConstantIndex(index.get(), k)) {
        if (late) out->AddSymbolRef(this, out->Size() + 1, true);
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, k);
        return;
    }
    index->GenerateCode(gen, DtypeInt, out, 0);
    if (frame) {
        out->EmitByte(ADDBP);
    } else if (late) {
        out->AddSymbolRef(this, out->Size() + 1, true);
        out->EmitOpWord(PSHI_W, 0);
        out->EmitByte(ADD_W);
    }
}

// The machine finds a varying bit or nibble from the index; a constant one becomes the
// byte that holds it and the mask inside that byte.
bool Variable::VmSubByteAccess(CodeGen* gen, bool load, int32_t type, Code* out,
                               uint32_t at, Expression* index) {
    if (type != DtypeBit && type != DtypeNibble) return false;
    const bool bit = type == DtypeBit, frame = IsFrameBased();
    uint32_t k = 0;
    if (!ConstantIndex(index, k)) {
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, at);
        index->GenerateCode(gen, TargetAddrType, out, 0);
        out->EmitByte(bit ? (load ? GETBIT : PUTBIT) : (load ? GETNIB : PUTNIB));
        return true;
    }
    const uint32_t byte = bit ? k >> 3 : k >> 1;
    if (frame) {
        out->EmitOpWord(PSHR_A, at);
        out->EmitIncDec(static_cast<int32_t>(byte), DtypeUInt);
    } else {
        out->EmitOpWord(PSHI_W, at + byte);
    }
    const uint32_t mask = bit ? 1u << (k & 7) : (k & 1) ? 0xF0 : 0x0F;
    out->EmitOpByte(load ? PSHIS_T : POPIS_T, mask);
    return true;
}

// Increments and decrements share one form; the table gives the stack, static and
// indirect instruction of each width.
void Variable::EmitStep(CodeGen* gen, Code* out, int32_t type, Expression* index,
                        uint32_t offset, bool up) {
    if (flags & VarByRef) type = TargetAddrType;
    uint8_t onStack, atStatic, indirect;
    switch (type) {
    case DtypeByte: case DtypeBit: case DtypeNibble:
        onStack = up ? INC_B : DEC_B, atStatic = up ? INCA_B : DECA_B;
        indirect = up ? INCI_B : DECI_B;
        break;
    case DtypeInt: case DtypeUInt:
        onStack = up ? INC_W : DEC_W, atStatic = up ? INCA_W : DECA_W;
        indirect = up ? INCI_W : DECI_W;
        break;
    case DtypeLong: case DtypeULong:
        onStack = up ? INC_D : DEC_D, atStatic = up ? INCA_D : DECA_D;
        indirect = up ? INCI_D : DECI_D;
        break;
    default:
        Throw(__LINE__, up ? "invalid type for increment" : "invalid type for decrement");
    }
    if (!IsIntegral()) {
        EmitVmLoad(gen, type, out, index, offset);
        out->EmitByte(onStack);
        EmitVmStore(gen, type, type, out, index, offset);
        return;
    }
    uint32_t k = 0;
    if (!IsFrameBased() && ConstantIndex(index, k)) {
        CheckAddressUse();
        out->EmitOpWord(atStatic, Address() + offset + k);
        return;
    }
    EmitVmLoad(gen, DtypeRef, out, index, offset);
    out->EmitByte(indirect);
}

void Variable::EmitIncrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                             uint32_t offset) {
    EmitStep(gen, out, type, index, offset, true);
}

void Variable::EmitDecrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                             uint32_t offset) {
    EmitStep(gen, out, type, index, offset, false);
}

// C writes the element and the operator; TQVM steps the element the index list names.
void Variable::EmitStepElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset,
                               bool up) {
    if (IsCOutput(gen)) {
        EmitStrDesc(gen, out, indexes, nullptr, false);
        out->Append(up ? "++;" : "--;");
        return;
    }
    std::unique_ptr<Expression> index(dimensionCount ? BuildIndexExpr(indexes, 0) : nullptr);
    EmitStep(gen, out, dataType, index.get(), offset, up);
}

void Variable::EmitIncrementElement(CodeGen* gen, Code* out, ExprList* indexes,
                                    uint32_t offset) {
    EmitStepElement(gen, out, indexes, offset, true);
}

void Variable::EmitDecrementElement(CodeGen* gen, Code* out, ExprList* indexes,
                                    uint32_t offset) {
    EmitStepElement(gen, out, indexes, offset, false);
}

// ---- C access text ----

// C indexes the dimensions in reverse, so the last declared index is written first.
void Variable::WriteCElementRef(CodeGen* gen, Code* out, ExprList* indexes) {
    const int32_t n = indexes ? std::min<int32_t>(indexes->Count(), dimensionCount) : 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        Expression* index = indexes->GetExpr(i);
        if (!index) {
            out->Append("[0]");
            continue;
        }
        out->Append("[");
        index->GenerateCode(gen, DtypeAny, out, 0);
        if (int32_t low = LowBound(static_cast<uint32_t>(i))) out->Printf(" - %d", low);
        out->Append("]");
    }
}

bool Variable::IsFixedString() const {
    return TypeHasAttr(dataType, AttrStrFixed | AttrStrBounded);
}

// A fixed or bounded string is passed as a descriptor; a reference is dereferenced
// unless its address is asked for; an address form puts "&" before a name that is not
// already an address.
void Variable::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                           bool asAddress) {
    if (qualifier) NotAvailable(__LINE__, "the member text");
    const bool byRef = flags & VarByRef, indirect = IsIndirect();
    const bool descriptor = IsFixedString() && (!(indirect || byRef) || asAddress);
    if (descriptor) out->Append(asAddress ? "(vdString_t *)" : "vdStrDesc((vdString_t *)");
    if ((indirect || byRef) && !asAddress) {
        const bool named = indexes && ((byRef && (flags & VarImplicit1D)) || indirect);
        if (!named) out->Append("*");
    } else if (asAddress && !byRef) {
        const bool scalar = !dimensionCount && dataType != DtypeStr && !indirect;
        if (scalar || (dimensionCount && indexes)) out->Append("&");
    }
    EmitCName(gen, out, 0);
    WriteCElementRef(gen, out, indexes);
    if (descriptor && !asAddress) out->Append(")");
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
    if (!(flags & VarByRef)) Throw(__LINE__, "unexpected assignment");
    EmitCName(gen, out, 0);
    out->Append(" = ");
    gen->EmitSymbolType(this, out, "(", " *)");
    return "";
}

void Variable::EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                             ExprTerm* qualifier, Expression* value) {
    const char* tail = AssignHead(gen, out, type, indexes, qualifier);
    value->GenerateCode(gen, type == DtypeRef ? DtypeAny : type, out, 0);
    out->Printf("%s;", tail);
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
        BitNibAccessArgs(gen, out, AccessSet, type, nullptr, nullptr, nullptr, nullptr, offset,
                         0);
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
    OwnedStr text(StrCat3(category == 11 ? "ProgMem " : category == 12 ? "Persistent " : "",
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
