// Variable: construction, names and uses, storage and layout (sizes, dimensions, the
// offsets of elements), user types and attributes, and the plain answers of the base.
#include "compiler/model/variable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/util/dtype.h"
#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/errlist.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/structure.h"
#include "compiler/model/structref.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"
#include "compiler/tree/versions.h"

namespace {

// Frees the expression of a bound cell and makes it the number 0.
void ClearCell(BoundCell& cell) {
    // The isExpression flag tells whether the cell owns a tree, so the tree must go before the
    // number is written and the flag reset.
    if (cell.isExpression) delete cell.expression;
    cell.isExpression = 0;
    cell.countForm = 0;
    cell.number = 0;
}

// A plain number cut to 16 bits, as the dimension cells keep it.
int32_t Cut16(int32_t value) { return static_cast<int16_t>(value); }

void ReplaceOwned(char*& field, const char* text) {
    // The old text is freed before the new one is copied, so the text passed in must not be the
    // field's own.
    std::free(field);
    field = text ? StrDupN(text) : nullptr;
}

}  // namespace

// ---- Construction ----

Variable::Variable(const char* name, int32_t dataType, Block* block)
    : Variable(name, nullptr, dataType, block) {}

Variable::Variable(const char* name, const DimRecord* dims, int32_t dataType, Block* block)
    : Symbol(name, dataType, block, 0) {
    category = 4;
    // Only the bounds are taken over here. The sizes below are those of a single element until
    // ComputeSizes multiplies in the dimensions.
    CopyDimRecord(dims);
    elementSize = totalSize = DataTypeSize(dataType);
}

void Variable::CopyDimRecord(const DimRecord* dims) {
    if (!dims) return;
    // A negative count marks an array whose dimensions are not known: isArray is set but no cell
    // is filled. Counts above MaxDimensions are cut to it.
    isArray = dims->count != 0;
    if (dims->count <= 0) return;
    dimensionCount = dims->count > MaxDimensions ? MaxDimensions : dims->count;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        // The cell is copied with any expression pointer in it. The destructor deletes that
        // expression, so the variable becomes its owner and the record must not free it.
        LowCell(i) = dims->lowBounds[i];
        HighCell(i) = dims->highBounds[i];
    }
}

Variable::~Variable() {
    // The name text and the member table belong to the variable. The pointers to the type itself
    // are left alone, as other variables share it.
    if (TypeLinks* links = typeLinks.Get()) {
        std::free(links->typeName);
        delete links->memberTable;
    }
    delete initValue;
    SetInitList(nullptr);
    if (VarRareFields* rare = rareVar.Get()) {
        delete rare->stringLengthExpr;
        delete rare->aliasList;
        std::free(rare->cNameOverride);
        std::free(rare->altName);
        delete rare->elementConstructors;
        delete rare->elementArgs;
    }
    // Only cells below dimensionCount are visited, so whatever lowers the count must clear the
    // cells it drops.
    for (uint32_t i = 0; i < dimensionCount; i++) {
        ClearCell(LowCell(i));
        ClearCell(HighCell(i));
    }
}

// ---- Category and names ----

int32_t Variable::Kind() const { return SymVariable; }
const char* Variable::KindName() const { return "variable"; }

const char* Variable::DataTypeName() const {
    const int32_t kind = Kind();
    const bool named = kind == SymVariable || kind == SymAlias || kind == SymParameter ||
                       kind == SymReturnValue || kind == SymStructRef || kind == SymClassRef;
    // Other kinds, such as structure members, get the plain type name from the base. For a
    // variable of enumeration Color declared in Main the answer is Main.Color.
    if (ResolvedUserType() && named &&
        (dataType == DtypeEnum || dataType == DtypeStruct || dataType == DtypeClass))
        return ResolvedUserType()->TypeName(true);
    return Symbol::DataTypeName();
}

void Variable::SetStateFlag(bool value) {
    // The flag is passed on to member procedures only; data members keep theirs.
    Symbol::SetStateFlag(value);
    if (MemberTable())
        for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure) s->SetStateFlag(value);
}

// A Nibble variable counts its elements in nibbles: its offset is four times the index.
Symbol* Variable::ConstantElement(ExprList* indexes, uint32_t* offset) {
    if (offset) *offset = 0;
    if (!indexes) return dimensionCount == 0 ? this : nullptr;
    if (!dimensionCount) return nullptr;
    std::unique_ptr<Expression> index(BuildIndexExpr(indexes, 0));
    // An index that is not constant gives null, with the offset left at 0, so callers must test
    // the result and not the offset. The index tree is only needed for this evaluation and is
    // freed on return.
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
    if (StructType()) StructType()->MarkUsed();
    if (ClassType() && dataType == DtypeClass) MarkObjectUse(true);
    if (Symbol* owner = GetClass()) owner->MarkUsed();
    MarkMembersUsed();
}

void Variable::MarkUnused() {
    Symbol::MarkUnused();
    if (StructType()) StructType()->MarkUnused();
    if (ClassType() && dataType == DtypeClass) MarkObjectUse(false);
    if (Symbol* owner = GetClass()) owner->MarkUnused();
    MarkMembersUnused();
}

bool Variable::IsReferenced() const { return ReferencedWithAliases(); }

// Each alias answers for itself and its own aliases only: asked for the whole chain, each
// would ask its host in turn, once per alias of each host.
bool Variable::ReferencedWithAliases() const {
    // The qualified call asks for this symbol's own mark. The virtual one would come back to this
    // method without end.
    if (Symbol::IsReferenced()) return true;
    const ObjPtrList* aliases = rareVar.Read().aliasList;
    for (int i = 0; aliases && i < aliases->Count(); i++)
        if (static_cast<const Variable*>(aliases->GetAt(i))->ReferencedWithAliases()) return true;
    // A call of one of the object's procedures counts as a reference to the object itself.
    if (MemberTable())
        for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure && s->IsReferenced()) return true;
    return false;
}

uint32_t Variable::UseCount() const {
    // Adds up the symbol's own uses, those made through aliases and those of its member
    // procedures: 2, 1 and 3 give 6.
    uint32_t count = Symbol::UseCount() + rareVar.Read().aliasUseCount;
    if (MemberTable())
        for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure) count += s->UseCount();
    return count;
}

bool Variable::IsDataItem() const { return true; }

void Variable::MarkMembersUsed() { MarkMemberUses(true); }

void Variable::MarkMembersUnused() { MarkMemberUses(false); }

// A use of a whole structure reaches the Strings its members keep, so that its set-up
// and release reach them too (a member used alone marks its own).
void Variable::MarkMemberUses(bool used) {
    if (!MemberTable()) return;
    for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable()) {
        if (s->Kind() == SymProcedure) {
            s->MarkUse(used);
        } else if (s->Kind() == SymStructRef) {
            auto* member = static_cast<AggregateRef*>(s);
            if (used)
                member->MarkMembersUsed();
            else
                member->MarkMembersUnused();
        }
    }
}

// An alias use also holds an instance reference on the structure type, so each call needs a
// matching DropAliasUse.
void Variable::AddAliasUse() {
    rareVar.Own().aliasUseCount++;
    if (StructType()) StructType()->AddInstanceRef();
}

void Variable::DropAliasUse() {
    VarRareFields* rare = rareVar.Get();
    // The count stops at zero instead of wrapping round, but the structure's reference is released
    // on every call.
    if (rare && rare->aliasUseCount) rare->aliasUseCount--;
    if (StructType()) StructType()->ReleaseInstanceRef();
}

bool Variable::HasAliases() const {
    const ObjPtrList* aliases = rareVar.Read().aliasList;
    return aliases && aliases->Count() > 0;
}

// The list is made when the first alias arrives. Its entries are later cast to Variable without a
// test, so nothing else may be added.
void Variable::AddAlias(Symbol* alias) {
    ObjPtrList*& aliases = rareVar.Own().aliasList;
    if (!aliases) aliases = new ObjPtrList(0, 20);
    aliases->Add(alias, true);
}

void Variable::RemoveAlias(Symbol* alias) {
    if (ObjPtrList* aliases = rareVar.Read().aliasList) aliases->Remove(alias);
}

bool Variable::IsReferencedVar() const { return IsReferenced(); }

// ---- Passes ----

void Variable::Finish() {
    // Marking the initial values again would count their uses twice, so a second call does
    // nothing.
    if (finished) return;
    Symbol::Finish();
    if (initValue) initValue->MarkUsage(0);
    // Entries of the list may be null, for elements without a value.
    for (int i = 0; initList && i < initList->Count(); i++)
        if (auto* value = static_cast<Expression*>(initList->GetAt(i))) value->MarkUsage(0);
    if (ClassType() && dataType == DtypeClass) FinishObject();
}

void Variable::WriteListingHead(FILE* file) {
    Symbol::WriteListing(file);
    if (!dimensionCount) return;
    std::fputc('(', file);
    for (uint32_t i = 0; i < dimensionCount; i++) {
        // A dimension whose bounds are equal is written as one number: 1 to 10 and 3 to 3 give (1
        // to 10, 3). A bound that is still an expression shows as 0.
        std::fprintf(file, "%s%d", i ? ", " : "", LowBound(i));
        if (HighBound(i) != LowBound(i)) std::fprintf(file, " to %d", HighBound(i));
    }
    std::fputc(')', file);
}

void Variable::WriteListing(FILE* file) {
    WriteListingHead(file);
    // An address set tentatively is not shown, since it may still change.
    if (addressKnown)
        std::fprintf(file, "[%d]", static_cast<int32_t>(Address()));
    else
        std::fputs("[--]", file);
    if (!IsReferenced()) std::fputs(" (not referenced)", file);
}

void Variable::TypeArguments(ExprList* args) {
    if (args) args->SimplifyAll(DtypeUInt, false);
}

// ---- Storage and address ----

bool Variable::AddressKnown() const { return addressKnown; }
bool Variable::HasConstantAddress() const {
    return StorageClass() == StorageStatic && AddressKnown();
}
// A frame variable of an Inline procedure lies in the frame its current caller placed.
uint32_t Variable::Address() const {
    Block* scope = table ? table->OwnerBlock() : nullptr;
    // Only frame variables move with an inline caller: with a stored address of 4 and a frame
    // offset of 10 the answer is 14. Variables without a table or owner block keep the stored
    // address.
    if (storageClass != StorageFrame || !scope) return address;
    const int32_t kind = scope->BlockType();
    Procedure* owner = kind == BlockPlain || kind == BlockProc ? scope->GetProcedure() : nullptr;
    return owner ? address + static_cast<uint32_t>(owner->InlineFrameOffset()) : address;
}
bool Variable::OutputFlag() const { return allocated; }
void Variable::SetOutputFlag(bool value) { allocated = value; }

void Variable::AddSize(Symbol* member, uint32_t) {
    if (!member || (member->Kind() != SymVariable && member->Kind() != SymAlias)) return;
    // Adds the member's address to the one already here, so calling it twice with the same member
    // counts it twice.
    address += member->Address();
    addressKnown = true;
}

void Variable::SetStorageClass(int32_t value) { storageClass = value; }
int32_t Variable::StorageClass() const { return storageClass; }

void Variable::SetAddress(uint32_t value, bool tentative) {
    address = value;
    // A tentative address is stored but not reported as known, and neither the notes nor the
    // members learn of it.
    addressKnown = !tentative;
    if (tentative) return;
    ReleaseNotes();
    if (MemberTable())
        for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable())
            if (s->Kind() != SymProcedure) static_cast<Variable*>(s)->SetAddress(value, false);
}

// ---- Sizes ----

uint32_t Variable::SetElementSize(uint32_t size) {
    elementSize = size;
    // Goes through the virtual ElementSize rather than the argument, so a derived class that
    // answers differently has the last word.
    uint32_t total = SizeProduct(elementCount, ElementSize());
    totalSize = total;
    if (elementCount > 1) arraySize = total;
    return total;
}

void Variable::ComputeSizes() {
    // Without dimensions the count stays 1. Bounds 1 to 3 and 0 to 4 give 3 * 5 = 15 elements,
    // which at 2 bytes each take 30.
    uint32_t count = 1;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        // Must come before DimensionLength, which reads an unresolved bound as 0 and would yield a
        // plausible but wrong length.
        if (LowCell(i).isExpression || HighCell(i).isExpression)
            ThrowInternal("unresolved array dimension expression");
        if (HighCell(i).number < LowCell(i).number) ThrowInternal("invalid array dimensions");
        count = SizeProduct(count, DimensionLength(i));
    }
    elementCount = count;
    totalSize = SizeProduct(ElementSize(), count);
    // Zero here says that there is no more than one element, even for a declared array of length
    // 1.
    arraySize = count > 1 ? totalSize : 0;
}

uint32_t Variable::StorageSize() const {
    // A variable passed by reference stores an address for each element, whatever the size of the
    // data.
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
    // Computed in 64 bits, as the full 32-bit range has one element more than 32 bits can count;
    // that case is cut to UINT32_MAX. Bounds -32768 to 32767 give 65536, and 1 to 0 gives 0.
    const int64_t length = static_cast<int64_t>(HighBound(n)) - LowBound(n) + 1;
    return length > 0 ? static_cast<uint32_t>(std::min<int64_t>(length, UINT32_MAX)) : 0;
}

int32_t Variable::LowBound(uint32_t n) const {
    // An unresolved expression or a dimension out of range answers 0, which looks the same as a
    // real bound of 0. GetLowBound hands the cell on to be evaluated instead.
    return n < dimensionCount && !LowCell(n).isExpression ? LowCell(n).number : 0;
}

int32_t Variable::HighBound(uint32_t n) const {
    return n < dimensionCount && !HighCell(n).isExpression ? HighCell(n).number : 0;
}

int32_t Variable::GetLowBound(uint32_t n) {
    return n < dimensionCount ? ConstBoundValue(&LowCell(n), 0) : 0;
}

int32_t Variable::GetHighBound(uint32_t n) {
    return n < dimensionCount ? ConstBoundValue(&HighCell(n), 0) : 0;
}

// Changes neither dimensionCount nor the sizes, so the caller must keep n within the cells and
// call ComputeSizes where the sizes matter.
void Variable::SetBounds(uint32_t n, int32_t low, int32_t high) {
    ClearCell(LowCell(n));
    ClearCell(HighCell(n));
    LowCell(n).number = low;
    HighCell(n).number = high;
}

void Variable::SetSingleDimension(int32_t low, int32_t high, bool recompute) {
    // The surplus cells are cleared while the count still covers them. Afterwards nothing would
    // visit them, and their expressions would never be freed.
    for (uint32_t i = 1; i < dimensionCount; i++) SetBounds(i, 0, 0);
    dimensionCount = 1;
    SetBounds(0, Cut16(low), Cut16(high));
    if (recompute) ComputeSizes();
}

// High bounds stay, so the lengths change: 0 to 9 with a new low bound of 1 has 9 elements. The
// sizes are not updated here.
void Variable::SetAllLowBounds(int32_t value) {
    for (uint32_t i = 0; i < dimensionCount; i++)
        if (!LowCell(i).isExpression) LowCell(i).number = Cut16(value);
}

// The cells are copied as numbers: an expression stays with the variable that owns it.
void Variable::CopyDimensions(const Variable* other) {
    if (!other) return;
    // The old cells are cleared before anything is read, so the other variable must not be this
    // one.
    for (uint32_t i = 0; i < dimensionCount; i++) {
        ClearCell(LowCell(i));
        ClearCell(HighCell(i));
    }
    dimensionCount = other->dimensionCount;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        // LowBound and HighBound turn an expression of the other variable into 0, which keeps two
        // variables from deleting the same tree.
        LowCell(i).number = other->LowBound(i);
        LowCell(i).countForm = other->LowCell(i).countForm;
        HighCell(i).number = other->HighBound(i);
        HighCell(i).countForm = other->HighCell(i).countForm;
    }
    elementCount = other->elementCount;
    elementSize = other->elementSize;
    totalSize = other->totalSize;
    arraySize = other->arraySize;
}

// For bounds 1 to 10 an index of 0 gives -1, 11 gives 1 and 5 gives 0. The 64-bit index lets large
// unsigned values compare correctly.
int32_t Variable::IndexRangeTest(uint32_t n, int64_t index) const {
    if (dimensionCount == 0 || n >= dimensionCount) return 0;
    if (!LowCell(n).isExpression && index < LowCell(n).number) return -1;
    const BoundCell& high = HighCell(n);
    // An upper bound in count form is not tested, and neither is an expression; both let the index
    // pass.
    if (!high.isExpression && !high.countForm && index > high.number) return 1;
    return 0;
}

// Value tracking may make an index constant that the program writes as a variable.
int32_t Variable::ConstIndexSide(uint32_t n, Expression* index) const {
    ExprTerm* value = index ? index->GetConstValue(DtypeAny) : nullptr;
    // Zero also means that nothing is known: an index that is missing, not constant or not
    // integral is not reported as outside.
    if (!value || !IsIntegralValue(value->TermClass())) return 0;
    return IndexRangeTest(n, value->IntegralNumber());
}

bool Variable::HasConstIndexOutside(ExprList* indexes) const {
    ExprList* node = indexes;
    // Stops at the shorter of the two, so surplus indexes or dimensions without an index are not
    // looked at here.
    for (uint32_t n = 0; node && n < dimensionCount; n++, node = node->Next())
        if (ConstIndexSide(n, node->GetExpression())) return true;
    return false;
}

bool Variable::IsArray() const { return isArray; }

int32_t Variable::ConstIndexOffset(ExprList* indexes) {
    uint32_t offset = 0;
    // An index that is not constant answers 0, the same as the first element. ConstantElement
    // tells the two apart.
    return ConstantElement(indexes, &offset) ? static_cast<int32_t>(offset) : 0;
}

namespace {

ExprTerm* AddressConstant(Block* block, int64_t value) {
    // The cast keeps the low 32 bits, so -2 goes in as 4294967294; adding it wraps round to the
    // effect of subtracting 2.
    return NewIntegralTerm(block, TargetAddrType, static_cast<uint32_t>(value));
}

Expression* AddressOp(int32_t op, Expression* left, int64_t right, Block* block) {
    return new ExprBinary(op, left, AddressConstant(block, right), block, TargetAddrType);
}

// A copy of an index in the address type: Byte indexes widen, Long ones keep their low
// 16 bits.
Expression* AddressIndex(Expression* index, Block* block) {
    // The original index stays with its argument list, so the new tree needs a copy it can own.
    // Types other than the three below go in without a conversion.
    Expression* copy = index->Clone(true);
    const int32_t type = index->DataType();
    if (type == DtypeByte) return new ExprUnary(23, copy, block, DtypeUInt);
    if (type == DtypeLong || type == DtypeULong) return new ExprUnary(25, copy, block, DtypeUInt);
    return copy;
}

}  // namespace

int32_t Variable::NumericBound(const BoundCell& cell, const char* message) const {
    // Reading the number of an expression cell would yield a wrong offset, so it is an internal
    // error here, unlike in LowBound, which answers 0.
    if (cell.isExpression) ThrowInternal(message);
    return cell.number;
}

// The byte offset of an element: the first dimension varies fastest, and the low bounds
// are taken off the base offset where the sum can absorb them.
Expression* Variable::BuildIndexExpr(ExprList* indexes, int32_t baseOffset) {
    if (dimensionCount == 0 || !indexes) return nullptr;
    const int64_t size = ElementSize();
    if (size == 0) ThrowInternal("unsupported index variable size");
    int64_t base = baseOffset;
    Expression* result = nullptr;
    if (dimensionCount == 1) {
        Expression* index = indexes->GetExpression();
        if (!index) ThrowInternal("missing index expression");
        // Read before any node is built, so a fault here leaves nothing to free.
        const int64_t low = NumericBound(LowCell(0), "non-constant low bound");
        result = AddressIndex(index, block);
        if (size > 1) result = AddressOp(OpMul, result, size, block);
        // Without a base offset the low bound becomes one added constant: 1 to 10 with 2-byte
        // elements gives index * 2 + -2, which puts index 1 at offset 0.
        if (low && size > 1 && !baseOffset) return AddressOp(OpAdd, result, -(size * low), block);
        // The low bound moves into the constant part: with a base offset of 10, low bound 1 and
        // 2-byte elements, 8 remains to be added to index * 2.
        base -= size * low;
    } else {
        // Held until complete, so that a fault on the way frees what was built.
        std::unique_ptr<Expression> built;
        // The number of elements that one step in the current dimension passes over. With bounds 1
        // to 3 and 0 to 4 it is 1, then 3, so indexes (2, 3) give (2 - 1) + 3 * 3 = 10, or 20
        // bytes for 2-byte elements.
        int64_t stride = 1;
        ExprList* node = indexes;
        for (uint32_t i = 0; i < dimensionCount; i++, node = node->Next()) {
            if (!node) ThrowInternal("faulty index expression list");
            Expression* index = node->GetExpression();
            if (!index) ThrowInternal("missing index expression");
            const int64_t low = NumericBound(LowCell(i), "non-constant low bound");
            const int64_t high = NumericBound(HighCell(i), "non-constant high bound");
            Expression* term = AddressIndex(index, block);
            if (low) term = AddressOp(OpSub, term, low, block);
            if (stride > 1) term = AddressOp(OpMul, term, stride, block);
            // The held tree is released into the new node, which owns it from then on; reset then
            // keeps the larger tree.
            built.reset(built ? new ExprBinary(OpAdd, built.release(), term, block, TargetAddrType)
                              : term);
            stride *= high - low + 1;
        }
        result = built.release();
        if (size > 1) result = AddressOp(OpMul, result, size, block);
    }
    // When base offset and low bound cancel, as 2 and 1 do for 2-byte elements, no constant is
    // added at all.
    if (!base) return result;
    auto* sum = new ExprSum(nullptr, block, TargetAddrType);
    sum->AppendOperand(AddressConstant(block, base), false);
    sum->AppendOperand(result, false);
    return sum;
}

// ---- User types ----

void Variable::SetTypeName(const char* text) {
    // Clearing a name that was never set must not create the links record just to hold nothing.
    if (!text && !typeLinks.Get()) return;
    TypeLinks& links = typeLinks.Own();
    ReplaceOwned(links.typeName, text);
    // The type found under the old name no longer applies, so GetUserType goes by the new name.
    links.userType = nullptr;
}

// The string members of a hoisted Static structure are named through the variable's
// module-level name: each gets the whole path as its C name.
void Variable::RenameMembers(const char* hostText) {
    if (!MemberTable()) return;
    for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable()) {
        auto* member = dynamic_cast<AggregateRef*>(s);
        if (!member) continue;
        OwnedStr path(StrCat3(hostText, ".", member->CPrefix()));
        // Host a, prefix m_ and member b make a.m_b, which is in turn the host text for the
        // members of b. The new text is built before reset frees the one it reads from.
        path.reset(StrCat3(path.get(), member->Name(), ""));
        if (Variable* proxy = member->StringProxy()) proxy->SetCNameOverride(path.get(), true);
        member->RenameMembers(path.get());
    }
}

// The mark goes to the members too, which stand for parts of this variable.
void Variable::SetMemberMark(uint8_t value) {
    memberMark = value;
    if (!MemberTable()) return;
    for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable())
        if (auto* member = AsVariable(s)) member->SetMemberMark(value);
}

void Variable::SetUserType(UserType* type) {
    // Everything about the old type is dropped first, so a null type or one of another kind leaves
    // the variable without a user type.
    SetTypeName(nullptr);
    typeLinks.Set(&TypeLinks::structType, static_cast<Struct*>(nullptr));
    typeLinks.Set(&TypeLinks::classType, static_cast<Class*>(nullptr));
    if (!type) return;
    const int32_t kind = type->Kind();
    if (kind != SymEnum && kind != SymStruct && kind != SymClass) return;
    TypeLinks& links = typeLinks.Own();
    links.userType = type;
    if (kind == SymStruct) links.structType = dynamic_cast<Struct*>(type);
    if (kind == SymClass) links.classType = dynamic_cast<Class*>(type);
    // The old name was freed above, so this assignment loses nothing. The name is copied, as the
    // type's own text belongs to the type.
    links.typeName = StrDupN(type->Name());
}

// A type name is looked up from the variable's block; only a user type answers.
UserType* Variable::GetUserType(bool resolve) {
    const TypeLinks& links = typeLinks.Read();
    // A known type is returned at once. One found by name below is not stored, so each later call
    // searches again until SetUserType is used.
    if (links.userType || !resolve || !links.typeName || !block) return links.userType;
    auto isType = [](Symbol* s) {
        const int32_t kind = s ? s->Kind() : -1;
        return kind == SymEnum || kind == SymStruct || kind == SymClass;
    };
    // A type of the class comes first; a member of the type's name does not hide the type.
    auto* owner = dynamic_cast<Class*>(GetClass());
    Symbol* found = owner ? owner->Find(links.typeName) : nullptr;
    // Also reached when the class has a member of that name which is not a type.
    if (!isType(found)) found = block->FindSymbol(links.typeName, nullptr, LookupDotted, 4);
    return isType(found) ? static_cast<UserType*>(found) : nullptr;
}

// ---- Names and attributes ----

void Variable::ParseAttributes(StringList* attributes) {
    if (!attributes) return;
    // Runs from the end, so removing an entry does not shift those still to be visited. Of several
    // ALIAS entries the first in the list is handled last and wins.
    for (int i = attributes->Count() - 1; i >= 0; i--) {
        const char* text = attributes->GetAt(i);
        if (!text || !*text) {
            attributes->RemoveAt(i);
            continue;
        }
        const char* colon = std::strchr(text, ':');
        // In "ALIAS:foo" the colon is at offset 5. Other attributes stay in the list for the
        // caller.
        if (!colon || colon - text != 5 || CompareUpperN(text, "ALIAS", 5) != 0) continue;
        OwnedStr value(StrDupN(colon + 1));
        // Copied, because the trimmed text goes away with value at the end of the pass. An ALIAS
        // with an empty name removes the override.
        SetCNameOverride(TrimBoth(value.get()), true);
        attributes->RemoveAt(i);
    }
}

void Variable::SetCNameOverride(const char* text, bool copy) {
    // The old override goes first, so the text must not point into it. With copy false the
    // variable takes over the text, which must be allocated for std::free; an empty one is freed
    // at once.
    if (VarRareFields* rare = rareVar.Get()) {
        std::free(rare->cNameOverride);
        rare->cNameOverride = nullptr;
    }
    if (!text || !*text) {
        if (text && !copy) std::free(const_cast<char*>(text));
        return;
    }
    rareVar.Own().cNameOverride = copy ? StrDupN(text) : const_cast<char*>(text);
}

void Variable::SetAltName(const char* text, bool copy) {
    if (VarRareFields* rare = rareVar.Get()) {
        std::free(rare->altName);
        rare->altName = nullptr;
    }
    if (text && *text) rareVar.Own().altName = copy ? StrDupN(text) : const_cast<char*>(text);
}

const char* Variable::NameForString() const {
    const char* alt = rareVar.Read().altName;
    return alt ? alt : Name();
}
char* Variable::PrefixedName(const char* prefix) const { return StrCat3(prefix, Name(), ""); }
char* Variable::NameCopy() const { return StrDupN(Name()); }

void Variable::SetStringLengthExpr(Expression* expression) {
    // Removing a length that was never set must not create the record of rare fields.
    if (!expression && !rareVar.Get()) return;
    VarRareFields& rare = rareVar.Own();
    delete rare.stringLengthExpr;
    rare.stringLengthExpr = expression;
}

void Variable::SetInitValue(Expression* value) {
    // The variable owns its initial value, so passing the present one again would leave a deleted
    // pointer behind.
    delete initValue;
    initValue = value;
}

void Variable::SetInitList(ObjPtrList* list) {
    // The list holds untyped pointers, so its expressions must be deleted one by one before the
    // list itself.
    for (int i = 0; initList && i < initList->Count(); i++)
        delete static_cast<Expression*>(initList->GetAt(i));
    delete initList;
    initList = list;
}

void Variable::SetLoopIndex(bool on) {
    loopIndex = on;
    // The qualified call sets this symbol's flag alone and leaves member procedures untouched. A
    // loop index has both flags off, and QueryCapability answers from them.
    Symbol::SetStateFlag(!on);
    SetLoopFlag(!on);
}

Expression* Variable::TypedLiteral(Expression* term) {
    // A term without a constant value of the variable's type is handed back as it came, null
    // included.
    ExprTerm* constant = term ? term->GetConstValue(dataType, 1) : nullptr;
    return constant ? constant : term;
}

bool Variable::QueryCapability(int32_t code) const {
    switch (code) {
    case 0:
    case 5: return LoopFlag();
    case 1:
    case 4: return StateFlag();
    case 2:
    case 6: return true;
    case 3: return IsAddressable();
    default: return false;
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
// The expression is neither kept nor deleted, so it stays with the caller.
void Variable::SetBaseValue(Expression*) {}
bool Variable::IsIndirect() const { return false; }
bool Variable::IsHoistedStatic() const { return false; }
bool Variable::IsAddressable() const { return true; }
int32_t Variable::CheckHostAlignment() { return 0; }

bool Variable::AggregateFlag(uint32_t mask) const {
    // A class type decides alone; the structure is asked only when there is none, and a variable
    // of neither has no such attribute.
    if (ClassType()) return ClassType()->NeedsAttr(mask);
    return StructType() && StructType()->NeedsAttr(mask);
}

bool Variable::IsDeviceRegister() const { return false; }
void Variable::SetDeviceRegister(bool) {}
bool Variable::IsIntegral() const { return TypeHasAttr(dataType, AttrIntegral); }
uint32_t Variable::ByteOffset() const { return 0; }
uint32_t Variable::BitShift() const { return 0; }
// A plain variable lies in no other, so callers must be ready for null; its byte offset and bit
// shift are 0 accordingly.
Variable* Variable::Host() const { return nullptr; }
uint32_t Variable::HostQuery() const { return 0; }
void Variable::TypeHook() {}
bool Variable::IsSubByteType() const { return false; }
bool Variable::IsSubByteMember() const { return false; }
void Variable::MemberHook() {}
