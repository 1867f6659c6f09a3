// Persistent variables: every access goes through the target's Persistent access
// routines, TQVM system calls or the C runtime's read and write functions, at the
// variable's address in the Persistent address space.
#include "compiler/model/persistvar.h"

#include <algorithm>
#include <memory>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/term.h"

namespace {

// Capability queries a Persistent variable refuses: it has no RAM address.
const int32_t QueryAddressable = 3;
const int32_t QueryAddressTaken = 4;
const int32_t QueryByReference = 5;

// Double follows the target: with 8 bytes the Double functions are chosen, with any other size the
// Float ones. Reading and writing both ask here, so they agree on the stored format.
bool EightByteDoubles() { return DataTypeSize(TargetDoubleType) == 8; }

// The runtime read function of a type and the cast its value needs; "" for an address
// (no function), null for a type that is not read at all.
const char* ReadFunction(int32_t type, const char*& cast) {
    // Cleared first, so that a caller never sees a cast left from an earlier type. Only Int and
    // Long set one, because they share their read function with the unsigned type of the same
    // width.
    cast = nullptr;
    switch (type) {
    case DtypeBool:
    case DtypeByte: return "vdPersistReadByte";
    case DtypeInt: cast = DataTypeCName(type); return "vdPersistReadWord";
    case DtypeLong: cast = DataTypeCName(type); return "vdPersistReadDword";
    case DtypeUInt:
    case DtypeEnum: return "vdPersistReadWord";
    case DtypeULong: return "vdPersistReadDword";
    case DtypeDoub: return EightByteDoubles() ? "vdPersistReadDouble" : "vdPersistReadFloat";
    case DtypeSng: return "vdPersistReadFloat";
    case DtypeStr: return "vdPersistReadString";
    case DtypeRef:
    case DtypeStruct:
    case DtypeClass: return "";
    default: return nullptr;
    }
}

// The runtime write function of a value type; null for a type that is not written.
const char* WriteFunction(int32_t type) {
    // Signed and unsigned types share a function and need no cast here. Structures and classes
    // throw instead of giving null, since a whole one must not arrive as a single value.
    switch (type) {
    case DtypeBool:
    case DtypeByte: return "vdPersistWriteByte";
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnum: return "vdPersistWriteWord";
    case DtypeLong:
    case DtypeULong: return "vdPersistWriteDword";
    case DtypeDoub: return EightByteDoubles() ? "vdPersistWriteDouble" : "vdPersistWriteFloat";
    case DtypeSng: return "vdPersistWriteFloat";
    case DtypeStr: return "vdPersistWriteString";
    case DtypeStruct:
    case DtypeClass: ThrowInternal("unexpected assignment type");
    default: return nullptr;
    }
}

bool IsZero(Expression* offset) {
    // An offset that is not constant counts as not zero, so its expression is still written out.
    ExprTerm* constant = offset->GetConstValue(DtypeAny);
    return constant && constant->Word() == 0;
}

// The address, moved by a byte offset when one is given.
void WriteOffsetAddress(CodeGen* gen, Code* out, const char* address, Expression* offset) {
    if (!offset || IsZero(offset)) {
        out->Append(address);
        return;
    }
    // The cast to a byte pointer makes the offset count bytes whatever the data's type: an offset
    // of 4 gives "(uint8_t *)(address) + 4", four bytes on and not four elements.
    out->Printf("(%s *)(%s) + ", "uint8_t", address);
    offset->GenerateCode(gen, DtypeAny, out, 0);
}

}  // namespace

PersistVar::PersistVar(const char* name, int32_t typeCode, Block* block)
    : PersistVar(name, typeCode, nullptr, block) {}

PersistVar::PersistVar(const char* name, int32_t typeCode, const DimRecord* dims, Block* block)
    : ReferenceVar(name, dims, 0, block) {
    SetType(typeCode);
}

PersistVar::~PersistVar() = default;

// Persistent strings are bounded strings.
void PersistVar::SetType(int32_t typeCode) {
    // From here on only DtypeStr occurs as the string type, which the comparisons in the access
    // methods rely on. StringKind reports the bounded kind to the outside.
    if (typeCode == DtypeStrBounded) typeCode = DtypeStr;
    // A type code of zero leaves type and element size as they are, but the storage settings below
    // are still made.
    if (typeCode) {
        SetDataType(typeCode);
        SetElementSize(DataTypeSize(typeCode));
    }
    // Set directly, because SetStorageClass is empty in this class: a Persistent variable stays
    // static whatever is asked for.
    storageClass = StorageStatic;
    avrAddressing = TargetIsAvr();
}

int32_t PersistVar::Kind() const { return SymPersistent; }
const char* PersistVar::KindName() const { return "Persistent variable"; }
int32_t PersistVar::StringKind() const { return dataType == DtypeStr ? DtypeStrBounded : 0; }
bool PersistVar::IsDirectlyNamed() const { return false; }
void PersistVar::SetStorageClass(int32_t) {}
bool PersistVar::IsReferencedVar() const { return true; }
bool PersistVar::CanAccess(CodeGen*, Code*, VarVersion*, bool) { return true; }
bool PersistVar::IsIntegral() const { return false; }
const char* PersistVar::StorageAttribute() const { return "VD_USR_EEMEM"; }

bool PersistVar::QueryCapability(int32_t code) const {
    if (code == QueryAddressable || code == QueryAddressTaken || code == QueryByReference)
        return false;
    return Variable::QueryCapability(code);
}

// Serves as size lookup and as type check. The range test relies on the type codes from DtypeBool
// to DtypeStr being in order. A structure or class throws, so callers must first settle on a
// member's type or on DtypeRef.
uint32_t PersistVar::AccessSize(int32_t type) {
    if ((type >= DtypeBool && type <= DtypeStr) || type == DtypeRef || type == DtypeEnum)
        return DataTypeSize(type);
    ThrowInternal("unsupported Persistent variable type");
}

// ---- Checks ----

int32_t PersistVar::Check() {
    if (CheckDone()) return 0;
    int32_t errors = ReferenceVar::Check();
    Compiler* compiler = GetCompiler();
    if (!compiler) return errors;
    Device* device = compiler->GetDevice();
    // An unknown device, one without processor data and one with no EEPROM are all refused. The
    // name "<unknown>" appears only when there is no device at all.
    if (!device || !device->processor || device->processor->eepromSize == 0)
        errors += Fail("the target device \"%s\" does not support Persistent data items",
                       device ? device->name : "<unknown>");
    return errors;
}

int32_t PersistVar::CheckStructContent() {
    if (dataType != DtypeStruct) return 0;
    int32_t errors = 0;
    // The two tests are independent, so a structure with both sorts of member reports two errors.
    if (AggregateFlag(AttrBit | AttrNibble))
        errors += Fail("a Persistent structure may not contain Bit or Nibble members");
    if (AggregateFlag(AttrStrKind42 | AttrStrFixed))
        errors += Fail(
            "a Persistent structure may not contain allocated or fixed-length "
            "string members");
    return errors;
}

// ---- TQVM access ----

void PersistVar::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                               uint32_t offset) {
    // Despite the method's name this leaves the value on the stack, unless DtypeRef is wanted.
    // DtypeAny stands for the variable's own type.
    if (wantedType == DtypeAny) wantedType = dataType;
    int32_t type = dataType;
    // A structure has no access size of its own, so the wanted type decides what is read at its
    // address. A wanted DtypeRef also replaces a scalar type, and then EmitReadCall adds nothing
    // and the address itself is the result.
    if (type == DtypeStruct || type == DtypeClass || wantedType == DtypeRef) type = wantedType;
    type = NarrowAccessType(type, wantedType);
    const uint32_t n = AccessSize(type);
    if (!n) return;
    // The order is fixed by the stack: the address first, then the size and the system call that
    // use it, and last the conversion of the value read.
    EmitBasedAddress(gen, out, indexes, nullptr, offset);
    EmitReadCall(gen, out, type);
    ConvertValue(gen, out, type, wantedType);
}

// Unlike EmitVmAddress this reads exactly the type asked for and converts nothing.
void PersistVar::EmitVmLoad(CodeGen* gen, int32_t type, Code* out, Expression* index,
                            uint32_t offset) {
    if (!AccessSize(type)) return;
    EmitBasedAddress(gen, out, nullptr, index, offset);
    EmitReadCall(gen, out, type);
}

void PersistVar::EmitReadCall(CodeGen*, Code* out, int32_t type) {
    // A string read is given no size. Other values get theirs pushed on top of the address: a
    // 4-byte type pushes 4 and then makes the call. For DtypeRef no code is emitted and the
    // address stays where it is.
    if (type == DtypeStr) {
        out->EmitOpByte(SCALL, SC_PERS_RDSTR);
    } else if (type != DtypeRef) {
        out->EmitOpByte(PSHI_B, AccessSize(type));
        out->EmitOpByte(SCALL, SC_PERS_READ);
    }
}

void PersistVar::EmitWriteCall(CodeGen*, Code* out, int32_t type) {
    if (type == DtypeStr) {
        out->EmitOpByte(SCALL, SC_PERS_WRSTR);
    } else {
        out->EmitOpByte(PSHI_B, AccessSize(type));
        out->EmitOpByte(SCALL, SC_PERS_WRITE);
    }
}

void PersistVar::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                    uint32_t offset) {
    // Called only for its check: an unsupported type throws before any code has been emitted.
    AccessSize(dataType);
    // The value is on top of the stack at this point. It must be converted before the address is
    // pushed over it.
    ConvertValue(gen, out, valueType, dataType);
    EmitBasedAddress(gen, out, indexes, nullptr, offset);
    EmitWriteCall(gen, out, dataType);
}

void PersistVar::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t storeType, Code* out,
                             Expression* index, uint32_t offset) {
    // The type to store comes from the caller and not from the variable, so a scalar can be stored
    // inside a structure, whose own type AccessSize would refuse.
    AccessSize(storeType);
    ConvertValue(gen, out, valueType, storeType);
    EmitBasedAddress(gen, out, nullptr, index, offset);
    EmitWriteCall(gen, out, storeType);
}

// Whole structures move between memories in blocks: two addresses, the second one
// given by an expression or as a place on the stack, and a count.
void PersistVar::EmitBlockCopy(CodeGen* gen, Code* out, Expression* first, Expression* second,
                               int32_t stackOffset, uint32_t count, uint8_t call) {
    // The first address is on the stack before the second is formed. A stack place is therefore
    // moved by two: a stackOffset of -10 is emitted as -12. The count goes last, directly before
    // the call.
    first->GenerateCode(gen, DtypeRef, out, 0);
    if (second)
        second->GenerateCode(gen, DtypeRef, out, 0);
    else
        out->EmitOpWord(PSHS_A, static_cast<uint32_t>(stackOffset - 2));
    out->EmitOpWord(PSHI_W, count);
    out->EmitOpByte(SCALL, call);
}

void PersistVar::EmitVmBlockRead(CodeGen* gen, Code* out, Expression* first, Expression* second,
                                 uint32_t count) {
    // The second expression must be given here. A null would select the stack form with an offset
    // of 0, which is only a filler in this call.
    EmitBlockCopy(gen, out, first, second, 0, count, SC_GET_PERS);
}

void PersistVar::EmitVmBlockReadStack(CodeGen* gen, Code* out, Expression* address,
                                      int32_t stackOffset, uint32_t count) {
    EmitBlockCopy(gen, out, address, nullptr, stackOffset, count, SC_GET_PERS);
}

void PersistVar::EmitVmBlockWrite(CodeGen* gen, Code* out, Expression* first, Expression* second,
                                  uint32_t count) {
    // The operands go out in the same order as for a read; only the system call sets the
    // direction.
    EmitBlockCopy(gen, out, first, second, 0, count, SC_PUT_PERS);
}

void PersistVar::EmitVmBlockWriteStack(CodeGen* gen, Code* out, Expression* address,
                                       int32_t stackOffset, uint32_t count) {
    EmitBlockCopy(gen, out, address, nullptr, stackOffset, count, SC_PUT_PERS);
}

// ---- C text ----

// The name is a macro: of the dereferenced element of vdPersistVars for an AVR scalar,
// else of a pointer to the data.
void PersistVar::WriteAddressText(CodeGen* gen, Code* out, ExprList* indexes) {
    // For an AVR scalar the "&" cancels the dereference inside the macro. An indexed array element
    // needs it too, as it names a value. An array without indexes and a based variable are already
    // pointers.
    const bool dereferenced = avrAddressing && !dimensionCount && !IsBased();
    if (dereferenced || (dimensionCount && indexes)) out->Append("&");
    // Taken after the "&", so that it marks where the name itself begins.
    const uint32_t start = out->Size();
    EmitCName(gen, out, 0);
    if (dimensionCount && indexes) WriteCElementRef(gen, out, start, indexes);
}

void PersistVar::ReadCallText(CodeGen* gen, Code* out, const char* address, int32_t type,
                              Expression* offset) {
    const char* cast = nullptr;
    const char* function = ReadFunction(type, cast);
    // Null and the empty string differ: null writes nothing at all, while the empty string writes
    // the bare address without a call around it.
    if (!function) return;
    if (cast) out->Printf("(%s)", cast);
    if (*function) out->Printf("%s(", function);
    WriteOffsetAddress(gen, out, address, offset);
    if (*function) out->Append(")");
}

void PersistVar::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* offset,
                             bool raw) {
    if (!WritesC(gen)) return;
    // The address is built in a buffer of its own because it ends up inside the call text, after
    // the cast and the function name.
    Code address(CodeTypeC);
    WriteAddressText(gen, &address, indexes);
    if (raw)
        WriteOffsetAddress(gen, out, address.Terminate(0), offset);
    else
        ReadCallText(gen, out, address.Terminate(0), dataType, offset);
}

// The type is the caller's, so a member can be read out of a structure. With DtypeRef the result
// is just the address moved by the offset, which is how EmitAssignAt uses it.
void PersistVar::EmitReadText(CodeGen* gen, Code* out, int32_t type, Expression* offset) {
    if (!WritesC(gen)) return;
    Code address(CodeTypeC);
    WriteAddressText(gen, &address, nullptr);
    ReadCallText(gen, out, address.Terminate(0), type, offset);
}

void PersistVar::Emit(CodeGen* gen, Code* out, bool addressOf) {
    if (!WritesC(gen)) return;
    if (addressOf) {
        out->Printf("(%s *)", "uint8_t");
        WriteAddressText(gen, out, nullptr);
    } else if (dataType == DtypeStruct) {
        // No runtime function reads a whole structure, so it is left to the general variable code.
        // Every other type becomes a read call.
        Variable::Emit(gen, out, false);
    } else {
        EmitStrDesc(gen, out, nullptr, nullptr, false);
    }
}

void PersistVar::EmitStrAssign(CodeGen* gen, Code* out, int32_t valueType, ExprList* indexes,
                               ExprTerm* offset, Expression* value) {
    // Looked up before the test for C output, so a structure or class type throws whatever is
    // being generated.
    const char* function = WriteFunction(valueType);
    if (!function || !WritesC(gen)) return;
    Code target(CodeTypeC);
    // The bare name will do only where it is already a pointer and nothing has to be added to it.
    // On AVR the raw form of EmitStrDesc supplies the "&" a scalar needs.
    if (avrAddressing || indexes || offset)
        EmitStrDesc(gen, &target, indexes, offset, true);
    else
        EmitCName(gen, &target, 0);
    if (valueType != DtypeStr) {
        WriteMemoryCall(gen, out, function, &target, valueType, value);
        return;
    }
    ExprTerm* start = offset ? offset->GetConstValue(DtypeAny) : nullptr;
    // In a String variable each element has its own room, so the element size counts. In other
    // data, such as a structure, the room runs to the end of the variable: 20 bytes with a
    // constant offset of 8 ask for StringRoom(20, 8).
    const uint32_t capacity = dataType == DtypeStr
                                  ? StringRoom(ElementSize(), 0)
                                  : StringRoom(TotalSize(), start ? start->Word() : 0);
    WriteStringCall(gen, out, function, &target, value, capacity);
}

// A String member is cut to its own capacity, and never past the variable's end.
void PersistVar::EmitAssignAt(CodeGen* gen, Code* out, int32_t valueType, Expression* value,
                              Expression* offset, uint32_t capacity) {
    const char* function = WriteFunction(valueType);
    if (!function || !WritesC(gen)) return;
    Code target(CodeTypeC);
    // DtypeRef yields the member's address without a read call around it.
    EmitReadText(gen, &target, DtypeRef, offset);
    if (valueType != DtypeStr) {
        WriteMemoryCall(gen, out, function, &target, valueType, value);
        return;
    }
    // The offset is used here without a test, so a string assignment must supply one. When it is
    // constant the limit is settled at compile time: a room of 12 and a capacity of 16 pass 12.
    if (ExprTerm* start = offset->GetConstValue(DtypeAny)) {
        const uint32_t room = StringRoom(TotalSize(), start->Word());
        WriteStringCall(gen, out, function, &target, value, std::min(room, capacity));
        return;
    }
    // An offset known only at run time: the room left up to the variable's end may be less.
    Code end(CodeTypeC);
    // Written without the offset: it is the variable's start, and TotalSize is added below to
    // reach its end.
    WriteAddressText(gen, &end, nullptr);
    // Keeping the address in vd_p means the offset expression is evaluated once, though the
    // address is used twice. The braces keep vd_p and vd_n local, so several such assignments can
    // follow each other.
    out->Printf("{ %s* vd_p = (%s*)(%s); ", "uint8_t", "uint8_t", target.Terminate(0));
    out->Printf("%s vd_n = VD_PERSIST_ROOM(vd_p, (%s*)(%s) + %u); ", "uint8_t", "uint8_t",
                end.Terminate(0), TotalSize());
    out->Printf("%s(vd_p, ", function);
    value->GenerateCode(gen, DtypeStr, out, 0);
    // The smaller of the two limits is chosen when the program runs: with a capacity of 16 and 5
    // bytes left, 5 is passed.
    out->Printf(", vd_n < %uu ? vd_n : %uu); }", capacity, capacity);
}

// The name becomes a macro of the data in the Persistent memory image.
bool PersistVar::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t mode) {
    if (!gen || !out || !GetCompiler()) return false;
    // A class member counts only when the mode asks for members. A public variable that is not
    // such a member is skipped without DefExtern, and the result false says that nothing was
    // written.
    const bool member = GetClass() && (mode & DefExternMember);
    if (!(mode & DefExtern) && ScopeClass() == VisPublic && !member) return false;
    Code address(CodeTypeC);
    bool dereference = false;
    if (IsBased()) {
        WriteBaseText(gen, &address);
    } else if (avrAddressing) {
        // vdPersistVars is the user area itself, which starts behind the system area.
        address.Printf("&%s[%u]", "vdPersistVars", Address() - GetCompiler()->PersistentStart());
        // Only this form is dereferenced, which the "&" in WriteAddressText relies on for scalars.
        // The index is relative to the user area: address 20 with a start of 16 gives
        // "&vdPersistVars[4]".
        dereference = true;
    } else {
        // Other targets use the plain address, with the system area still counted in.
        address.Printf("%u", Address());
    }
    WriteBasedDefine(level, gen, out, address.Terminate(0), dereference);
    // Set only once the definition has been written; the early returns above leave the mark
    // untouched.
    SetExternWritten(true);
    return true;
}
