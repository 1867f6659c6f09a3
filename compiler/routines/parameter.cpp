/*
 * Formal parameters, their default values and a function's result, each kept as a variable of the
 * procedure's frame and able to emit itself as TQVM code or as C. A parameter keeps the passing it
 * was declared with beside the passing actually used; resolving it may turn a ByVal declaration
 * into passing by address, so frame sizes are right only after that. Checking resolves first, then
 * applies the declaration rules, then checks the default constant, whose errors come back to the
 * parameter to be reported with its position. A result written as C needs the local that its check
 * creates before its setup can be emitted.
 */
#include "compiler/routines/parameter.h"

#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/strings.h"
#include "compiler/model/usertype.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/term.h"

namespace {

// Largest array a parameter may stand for.
constexpr int32_t ParamArrayHigh = 0x7FFF;

// The Vandrel text of a user type that is not known.
const char* UnknownUserTypeText(int32_t type) {
    // Describe falls back on these texts when the parameter has no type name; a user type whose
    // kind is still unsettled gets the last one.
    switch (type) {
    case DtypeEnum: return "<enum>";
    case DtypeStruct: return "<struct>";
    case DtypeClass: return "<class>";
    default: return "<unknown user-defined type>";
    }
}

}  // namespace

// ---- Parameter ----

Parameter::Parameter(const char* name, int32_t dataType, int32_t passing, bool isArray,
                     Expression* defaultValue, Module* module)
    : BitVariable(name, dataType, module),
      declaredPassing(passing),
      passing(passing),
      byAddress(passing == PassByRef),
      arrayParam(isArray) {
    category = 8;
    if (isArray) {
        // The real bounds belong to the caller's array, so the parameter takes 1 to 32767 as its
        // dimension. Elements of a String array are counted as descriptors, not as text.
        SetSingleDimension(1, ParamArrayHigh, true);
        if (dataType == DtypeStr) SetElementSize(StrDescSize);
    }
    // The constant belongs to the parameter and is deleted with it. hasDefault alone does not
    // prove that it exists, because SetOptional sets that flag without a value.
    if (defaultValue) {
        hasDefault = true;
        this->defaultValue = new DefParmValue(this, defaultValue, module);
    }
}

// Only the default value and the C type text are owned here; the next parameter in the chain is
// left alone.
Parameter::~Parameter() {
    delete defaultValue;
    std::free(cTypeText);
}

int32_t Parameter::Kind() const { return SymParameter; }
const char* Parameter::KindName() const { return "parameter"; }
const char* Parameter::CPrefix() const { return "vp_"; }

// Walks the links rather than the parameters, so an empty chain needs no case of its own. With two
// parameters already linked, place goes from 1 to 3 and the new one gets position 3.
void Parameter::AppendTo(Parameter** chain) {
    int32_t place = 1;
    while (*chain) {
        chain = &(*chain)->next;
        place++;
    }
    *chain = this;
    // Cleared because the parameter is now the last one; a link left from an earlier chain would
    // otherwise drag its followers along.
    next = nullptr;
    position = place;
}

// Keeps byAddress in step with passing, so passing should be changed only through here. The
// declared passing stays as it was, and the checks and messages go by that.
void Parameter::SetPassing(int32_t value) {
    passing = value;
    byAddress = value == PassByRef;
}

// The old text is freed before the new one is copied, so the argument must not point into the text
// held now. Null or an empty string just removes it.
void Parameter::SetCTypeText(const char* text) {
    std::free(cTypeText);
    cTypeText = text && *text ? StrDupN(text) : nullptr;
}

// Null also for an optional library parameter, for which HasDefault still answers true.
ExprTerm* Parameter::DefaultTerm() const {
    return defaultValue ? defaultValue->GetValue() : nullptr;
}

// An argument that cannot be addressed goes through a temporary when the module asked
// for automatic temporaries (Vandrel mode only).
bool Parameter::NeedsArgTemp(Expression* argument) const {
    // Decided by the declared passing: a ByVal structure that Resolve passes by address does not
    // ask for a temporary here.
    if (!argument || declaredPassing != PassByRef || arrayParam) return false;
    if (argument->QueryCapability(3, 0)) return false;
    Module* module = argument->GetModule();
    return module && module->AutoTemp() && module->LanguageMode() == LangVandrel;
}

// Anything passed by address takes the size of a reference, whatever it refers to. A ByVal
// structure of 40 bytes answers 40 before Resolve and the size of a reference after it, so the
// frame must be laid out after Resolve.
uint32_t Parameter::StorageSize() const {
    if (declaredPassing == PassByRef || passing == PassByRef) return DataTypeSize(DtypeRef);
    return totalSize;
}

// ReturnValue::Address adds the same shift, so the parameters and the result of one procedure move
// together. A parameter not yet tied to a procedure is not shifted.
uint32_t Parameter::Address() const {
    return Variable::Address() + (procedure ? procedure->InlineParamShift() : 0);
}
bool Parameter::IsIndirect() const { return byAddress; }
bool Parameter::ReferencedWithAliases() const { return Variable::ReferencedWithAliases(); }
uint32_t Parameter::UseCount() const { return Variable::UseCount() + (byAddress ? 1 : 0); }

void Parameter::SetUserType(UserType* type) {
    BitVariable::SetUserType(type);
    // The default follows the parameter's type name only while its own type is still an unsettled
    // user type; a null type leaves its name alone.
    if (defaultValue && defaultValue->DataType() == DtypeUserType && type)
        defaultValue->SetTypeName(type->Name());
}

void Parameter::SetTypeName(const char* text) {
    BitVariable::SetTypeName(text);
    if (defaultValue && defaultValue->DataType() == DtypeUserType) defaultValue->SetTypeName(text);
}

bool Parameter::QueryCapability(int32_t code) const {
    const bool byVal = declaredPassing == PassByVal;
    // In BasicX a ByVal UInt or ULong is read-only, which Resolve records in the state flag; here
    // the same rule refuses codes 3 and 4, while ByRef grants both.
    if ((dataType == DtypeUInt || dataType == DtypeULong) && LanguageMode() == LangBasicX &&
        (code == 3 || code == 4))
        return !byVal;
    if (byVal && code == 3 &&
        (dataType == DtypeStr || dataType == DtypeStruct || dataType == DtypeClass))
        return false;
    return BitVariable::QueryCapability(code);
}

// How the argument is actually passed, and which ByVal parameters are read-only.
int32_t Parameter::Resolve() {
    // A repeated call adds no errors, which lets Check call this even when the parameter was
    // resolved earlier for the frame layout.
    if (resolved) return 0;
    Symbol::Resolve();
    int32_t type = dataType;
    int32_t errors = type == DtypeUserType ? ResolveUserTypeKind(type) : 0;
    if (type == DtypeEnum) TakeEnumSize();
    // A ByRef parameter is finished here: the constructor has already set its passing and
    // byAddress. Below, a cleared state flag marks a ByVal parameter the procedure may not write,
    // since it shares the caller's storage or BasicX forbids it.
    if (declaredPassing != PassByVal) return errors;
    if (arrayParam) {
        SetPassing(PassByRef);
        SetStateFlag(false);
    } else if ((type == DtypeUInt || type == DtypeULong) && LanguageMode() == LangBasicX) {
        SetStateFlag(false);
    } else if (type == DtypeStr) {
        // In C output a ByVal String stays a copy of its own, which EmitDestroy frees; for other
        // output it becomes a read-only address.
        if (IsCCodeType(CodeGenKind())) return errors;
        SetPassing(PassByRef);
        SetStateFlag(false);
    } else if (type == DtypeStruct || type == DtypeClass) {
        SetPassing(PassByRef);
        SetStateFlag(false);
    }
    return errors;
}

// An Enum passed by value takes its enumeration's size in the frame before the frame
// is laid out, which happens before the parameter's own check.
void Parameter::TakeEnumSize() {
    UserType* type = GetUserType(true);
    if (!type) return;
    // The enumeration is resolved before its size is asked for, since it may not have been reached
    // yet. Without a known type the element size is left as it is.
    type->Resolve();
    SetElementSize(type->DataSize());
}

int32_t Parameter::Check() {
    if (CheckDone()) return 0;
    // Comes first because the tests below need the settled type; it answers 0 if the parameter was
    // resolved before, so its errors are not counted twice.
    int32_t errors = Resolve();
    Symbol::Check();
    errors += CheckIdentifier();
    int32_t type = dataType;
    if (type == DtypeEnum || type == DtypeStruct || type == DtypeClass || type == DtypeUserType)
        errors += ResolveType(type);
    if (defaultValue) {
        // The default takes the parameter's class, block and line before it is checked, so that it
        // is judged in the parameter's scope and reported at its line.
        defaultValue->SetClass(ClassField());
        defaultValue->SetBlock(block);
        defaultValue->SetLine(line);
    }
    // Must run before CheckDefault, which relies on defaultReported being set for a default
    // refused here.
    errors += CheckPassing();
    if (dataType == DtypeStr && arrayParam && !(BlockOptionBits() & OptAllocStr)) {
        Error(MsgError, "parameter %u, array of String type is allowed only for allocated strings",
              position);
        errors++;
    }
    if ((dataType == DtypeBit || dataType == DtypeNibble) && declaredPassing == PassByRef &&
        !IsAddressable()) {
        Error(MsgError, "parameter %u, %s type cannot be passed by reference", position,
              ::DataTypeName(dataType));
        errors++;
    }
    return errors + CheckDefault();
}

// The declaration rules of ByVal and ByRef parameters; a default value one of them
// refuses is not checked itself.
int32_t Parameter::CheckPassing() {
    int32_t errors = 0;
    // This case does not return, so a ByRef parameter with a default in BasicX mode is reported
    // twice and counts 2 errors; a ByVal Integer with a default counts 1.
    if (hasDefault && LanguageMode() == LangBasicX) {
        defaultReported = true;
        Error(MsgError,
              "parameter %u, default values for parameters is not supported in BasicX mode",
              position);
        errors++;
    }
    // Tests the declared passing, as Resolve may already have switched a ByVal array, String or
    // structure to passing by address.
    if (declaredPassing == PassByRef) {
        if (!hasDefault) return errors;
        defaultReported = true;
        Error(MsgError, "parameter %u, 'ByRef' parameters cannot have a default value", position);
        return errors + 1;
    }
    if (declaredPassing != PassByVal) {
        Error(MsgInternal, "invalid parameter passing method, parameter %u", position);
        return errors + 1;
    }
    if (arrayParam && LanguageMode() == LangBasicX) {
        Error(MsgError, "parameter %u, array parameters must be passed 'ByRef' in BasicX mode",
              position);
        return errors + 1;
    }
    if (!hasDefault) return errors;
    if (arrayParam) {
        defaultReported = true;
        Error(MsgError, "parameter %u, array parameters cannot have a default value", position);
        return errors + 1;
    }
    // Stays null for types that may have a default. A String may have one only in C output, where
    // it is passed as a real copy.
    const char* noun = nullptr;
    if (dataType == DtypeStr && !IsCCodeType(CodeGenKind()))
        noun = "string";
    else if (dataType == DtypeStruct)
        noun = "structure";
    else if (dataType == DtypeClass)
        noun = "class";
    if (!noun) return errors;
    defaultReported = true;
    Error(MsgError, "parameter %u, %s parameters cannot have a default value", position, noun);
    return errors + 1;
}

// The default value is a constant of the parameter's type, checked once the parameter's
// own rules allowed it.
int32_t Parameter::CheckDefault() {
    // A default refused by CheckPassing is already counted, so it adds nothing here.
    if (!defaultValue || defaultReported) return 0;
    // The constant was built with the type the parameter had at construction; type and name are
    // copied again in case they were settled since.
    defaultValue->SetDataType(dataType);
    if (TypeName()) defaultValue->SetTypeName(TypeName());
    return defaultValue->Check();
}

// Returns heap text that the caller must free. Without names, a ByRef Integer gives "ByRef as
// Integer": the blank after the passing word does the separating.
char* Parameter::Describe(bool names, bool defaults) const {
    char* text = StrCat3((flags & VarByRef) ? "&" : "",
                         declaredPassing == PassByRef ? "ByRef " : "ByVal ", names ? Name() : "");
    auto append = [&text](const char* a, const char* b) {
        // The longer text is built before the old one is freed, because the old one is part of it.
        char* longer = StrCat3(text, a, b);
        std::free(text);
        text = longer;
    };
    if (arrayParam) append("()", "");
    if (names) append(" ", "");
    const bool named = dataType == DtypeEnum || dataType == DtypeStruct || dataType == DtypeClass ||
                       dataType == DtypeUserType;
    const char* typeText = named ? (TypeName() ? TypeName() : UnknownUserTypeText(dataType))
                                 : ::DataTypeName(dataType);
    append("as ", typeText);
    if (!defaults || !defaultValue) return text;
    ExprTerm* term = defaultValue->GetValue();
    // A default that is missing its value or cannot be written as text shows as "<def val>";
    // freeing a null literal is harmless.
    char* literal = term ? term->ToString(nullptr, 0) : nullptr;
    append(" = ", literal ? literal : "<def val>");
    std::free(literal);
    return text;
}

void Parameter::WriteListing(FILE* file) {
    std::fputs(declaredPassing == PassByRef ? "ByRef " : "ByVal ", file);
    Symbol::WriteListing(file);
    if (arrayParam) std::fputs("()", file);
    // Printed as signed, so an address below the frame's base reads naturally: 0xFFFFFFFC is
    // listed as [-4].
    std::fprintf(file, "[%d]", static_cast<int32_t>(Address()));
    if (!IsReferenced()) std::fputs(" (not referenced)", file);
}

void Parameter::EmitCType(CodeGen* gen, Code* out) {
    // A ByRef parameter whose state flag is cleared is declared const in C, so the C compiler also
    // refuses writes through it.
    if (out && declaredPassing == PassByRef && !StateFlag()) out->Append("const ");
    BitVariable::EmitCType(gen, out);
}

// A String passed by address may be a string of any kind: the parameter is its
// address, and its value is read through that address.
void Parameter::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                            bool asAddress) {
    const bool wrapped = dataType == DtypeStr && byAddress && out && !asAddress;
    if (wrapped) out->Append("vdStrDesc(");
    // When the value is wanted from an address, the base class is asked for the address and the
    // text around it turns that into the descriptor.
    BitVariable::EmitStrDesc(gen, out, indexes, qualifier, asAddress || wrapped);
    if (wrapped) out->Append(")");
}

// A String passed by value is a copy the procedure frees at its end.
void Parameter::EmitDestroy(CodeGen* gen, Code* out) {
    // A String held by address belongs to the caller and must not be freed here.
    if (!out || !IsCCodeType(CodeGenKind()) || dataType != DtypeStr || byAddress) {
        BitVariable::EmitDestroy(gen, out);
        return;
    }
    out->Indent(1);
    // The position forms part of the C name, so the second parameter uses vdStrTypeSave2; it must
    // therefore be set before this is emitted.
    out->Printf("VD_FREE_PARM_STR(vdStrTypeSave%u, ", static_cast<uint32_t>(position));
    EmitCName(gen, out, 0);
    out->Append(");\n");
}

int32_t Parameter::DefaultValueError(int32_t code, const char* detail) {
    const uint32_t n = static_cast<uint32_t>(position);
    switch (code) {
    case ConstNotConstant:
        return Error(MsgError, "parameter %u: default value must be a constant expression", n);
    case ConstTypeMismatch:
        return Error(MsgError, "parameter %u: parameter type/default value type mismatch", n);
    case ConstEnumMismatch:
        // The detail may be null, which must not reach a %s.
        return Error(MsgError, "parameter %u: type/value mismatch, parameter:%s", n,
                     detail ? detail : "");
    case ConstUnknownType: return Error(MsgError, "parameter %u: unknown constant value type", n);
    default: return Error(MsgInternal, "parameter %u: unknown constant value error", n);
    }
}

// ---- DefParmValue ----

DefParmValue::DefParmValue(Parameter* parameter, Expression* value, Block* block)
    : Constant(parameter->Name(), parameter->DataType(), value, block), parameter(parameter) {}

// The severity passed in is ignored: DefaultValueError picks it from the code, and its message
// names the parameter by position.
void DefParmValue::ReportValueError(int32_t, int32_t code, const char* detail) {
    parameter->DefaultValueError(code, detail);
}

// ---- ReturnValue ----

ReturnValue::ReturnValue(Procedure* procedure, int32_t dataType, Module* module)
    : Variable(procedure->Name(), dataType, module), procedure(procedure) {}

// The C local is made through the module but owned here; it stays null when the output is not C.
ReturnValue::~ReturnValue() { delete cLocal; }

int32_t ReturnValue::Kind() const { return SymReturnValue; }
const char* ReturnValue::KindName() const { return "function return value"; }
const char* ReturnValue::Name() const { return procedure->Name(); }
const char* ReturnValue::CPrefix() const { return "vr_"; }

uint32_t ReturnValue::StorageSize() const {
    return (flags & VarByRef) ? DataTypeSize(DtypeRef) : Variable::StorageSize();
}

uint32_t ReturnValue::Address() const {
    return Variable::Address() + (procedure ? procedure->InlineParamShift() : 0);
}

bool ReturnValue::QueryCapability(int32_t code) const {
    // Outside Vandrel mode a String result grants only codes 1 and 4, and those only while it is
    // writable; code 3 is refused, so it does not count as addressable.
    if (dataType != DtypeStr || LanguageMode() == LangVandrel)
        return Variable::QueryCapability(code);
    return (code == 1 || code == 4) && writable;
}

// A reference result is an address: only an integral address may be assigned to it.
int32_t ReturnValue::CheckAssignment(int32_t leftType, Expression* left, Expression* value,
                                     Block* scope, uint32_t atLine, const char* leftName) {
    const bool address = value && value->Kind() == ExprKindTerm &&
                         static_cast<ExprTerm*>(value)->TermClass() == TermDataAddress;
    // Applies only when both sides are references: a by-reference result given a data address.
    // Other values, and a null one, go on to the ordinary variable check.
    if ((flags & VarByRef) && address && !TypeHasAttr(value->DataType(), AttrIntegral))
        return FailAt(scope, atLine,
                      "return value assignment type conflict; left:integral (reference), right:%s",
                      value->TypeName(0));
    return Variable::CheckAssignment(leftType, left, value, scope, atLine, leftName);
}

int32_t ReturnValue::Check() {
    if (CheckDone()) return 0;
    const int32_t errors = IsCCodeType(CodeGenKind()) ? MakeCLocal() : 0;
    return errors + Variable::Check();
}

// C output keeps the result in a local of the procedure's name.
int32_t ReturnValue::MakeCLocal() {
    Module* module = GetModule();
    // Makes the local once; later calls keep the one that exists and report no errors again.
    if (cLocal || !module) return 0;
    uint32_t localFlags = dataType == DtypeStr ? DeclAllocStr : 0;
    if (IsPrivate()) localFlags |= SymPrivate;
    cLocal = static_cast<Variable*>(module->NewVariable(Name(), dataType, nullptr, localFlags));
    // Block and type name are set before the check, which needs them to settle the local's type.
    cLocal->SetBlock(block);
    if (TypeName()) cLocal->SetTypeName(TypeName());
    const int32_t errors = cLocal->Check();
    cLocal->MarkUsed();
    cLocal->SetCPrefix("vr_", false);
    // A String result is handed to the caller, never freed by the procedure's end.
    if (auto* text = dynamic_cast<AllocStr*>(cLocal)) text->SetStringType(StrTypeReturn);
    return errors;
}

// The result is set up where the procedure's body starts (EmitClear), not with the
// module's data.
void ReturnValue::EmitInit(CodeGen*, Code*) {}

// The result, with what its members own, is handed to the caller.
void ReturnValue::EmitDestroy(CodeGen*, Code*) {}

// In C the result is a local of the procedure, set up where its body starts.
void ReturnValue::EmitClear(CodeGen* gen, Code* out) {
    if (!out) return;
    if (WritesC(gen)) {
        EmitCInit(gen, out);
        return;
    }
    if (dataType != DtypeStruct) {
        Variable::EmitClear(gen, out);
        EmitVmZero(out);
        return;
    }
    // A structure result starts cleared, its members set up as they need.
    out->EmitOpWord(PSHR_A, Address());
    out->EmitOpWord(PSHI_W, TotalSize());
    out->EmitOpByte(PSHI_B, 0);
    out->EmitOpByte(SCALL, 115);
    // Strings and objects among the members are set up only after the clearing, which would
    // otherwise wipe out what their setup stored.
    if (!AggregateFlag(AttrStrKind42 | AttrClass)) return;
    out->EmitOpWord(PSHR_A, Address());
    EmitStructInitCall(gen, out, nullptr, true);
}

// Strings, references, results without a known address and results that every way out sets are
// left out, so no needless store is emitted.
void ReturnValue::EmitVmZero(Code* out) {
    if ((flags & VarByRef) || dataType == DtypeStr || !AddressKnown() ||
        !procedure->ResultMayBeUnset())
        return;
    // Indexed by size in bytes: a 2-byte result pushes a 2-byte 0 and stores it with POPR_W. Sizes
    // without a store, such as 3 or more than 4, emit nothing.
    static const uint8_t Stores[] = {0, POPR_B, POPR_W, 0, POPR_D};
    const uint32_t size = DataTypeStorageSize(dataType);
    if (size >= sizeof Stores || !Stores[size]) return;
    out->EmitPushInt(0, size);
    out->EmitOpWord(Stores[size], Address());
}

void ReturnValue::EmitCInit(CodeGen* gen, Code* out) {
    // The local comes from Check, so reaching this without it means the result was never checked
    // for C output.
    if (!cLocal) ThrowInternal("missing return value variable");
    if (dataType == DtypeStruct) {
        out->Indent(1);
        out->Append("vdMemSet(&");
        cLocal->EmitCName(gen, out, 0);
        out->Printf(", 0, %u);\n", cLocal->TotalSize());
        if (cLocal->AggregateFlag(AttrStrKind42 | AttrClass)) {
            // The address is written into a buffer of its own because the setup call takes it as
            // text; the buffer must live until that call returns.
            Code address(out->codeType);
            address.Append("&");
            cLocal->EmitCName(gen, &address, 0);
            out->Indent(1);
            cLocal->EmitStructInitCall(gen, out, address.Terminate(0), true);
            out->Append(";\n");
        }
    }
    // An abstract stub, and a result that a way out of the body may leave unset, give 0.
    const bool abstractStub = (procedure->Flags() & ProcAbstract) && !procedure->BodyIsExecutable();
    const bool zeroed = abstractStub || procedure->ResultMayBeUnset();
    const char* zero = nullptr;
    // The range test relies on the order of the type numbers from DtypeBool to DtypeULong. Types
    // matching neither case, such as String and structures, keep zero null and get no assignment.
    if (zeroed && ((dataType >= DtypeBool && dataType <= DtypeULong) || dataType == DtypeEnum ||
                   dataType == DtypeBit || dataType == DtypeNibble))
        zero = "0";
    else if (zeroed && (dataType == DtypeSng || dataType == DtypeDoub))
        zero = "0.0";
    if (zero) {
        out->Indent(1);
        cLocal->EmitCName(gen, out, 0);
        out->Printf(" = %s;\n", zero);
    }
    cLocal->EmitClear(gen, out);
}

// The overrides below write their own text only when this holds; everything else goes to Variable
// unchanged.
bool ReturnValue::IsSubByteText(const CodeGen* gen) const {
    const bool cText = WritesC(gen);
    return cText && (dataType == DtypeBit || dataType == DtypeNibble);
}

void ReturnValue::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                              bool asAddress) {
    // An address cannot be masked, so it is left to Variable even for a Bit or Nibble.
    if (asAddress || !IsSubByteText(gen)) {
        Variable::EmitStrDesc(gen, out, indexes, qualifier, asAddress);
        return;
    }
    out->Append("(");
    EmitCName(gen, out, 0);
    // Drops bits that whole-byte writes may have left above the value: a Nibble result holding
    // 0x13 reads as 0x03.
    out->Printf(" & 0x%02x)", dataType == DtypeBit ? 0x01u : 0x0Fu);
}

void ReturnValue::EmitIncrementElement(CodeGen* gen, Code* out, ExprList* indexes,
                                       uint32_t offset) {
    if (!IsSubByteText(gen)) return Variable::EmitIncrementElement(gen, out, indexes, offset);
    // The whole byte is counted up and the mask on reading makes it wrap: a Nibble of 15 becomes
    // 16 and reads as 0.
    EmitCName(gen, out, 0);
    out->Append("++;");
}

void ReturnValue::EmitDecrementElement(CodeGen* gen, Code* out, ExprList* indexes,
                                       uint32_t offset) {
    if (!IsSubByteText(gen)) return Variable::EmitDecrementElement(gen, out, indexes, offset);
    // Wraps through the mask as well: a Nibble of 0 goes to 0xFF in its byte and reads as 15.
    EmitCName(gen, out, 0);
    out->Append("--;");
}

void ReturnValue::EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                                ExprTerm* qualifier, Expression* value) {
    if (!IsSubByteText(gen))
        return Variable::EmitStrAssign(gen, out, type, indexes, qualifier, value);
    // The value is stored unmasked, since EmitStrDesc masks on reading; 0x1F stored in a Nibble
    // reads as 0x0F. A Bit or Nibble result is a single value, so indexes and qualifier play no
    // part.
    EmitCName(gen, out, 0);
    out->Append(" = ");
    value->GenerateCode(gen, type, out, 0);
    out->Append(";");
}

void ReturnValue::EmitStrAssignText(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                                    ExprTerm* qualifier, const char* valueText) {
    if (!IsSubByteText(gen))
        return Variable::EmitStrAssignText(gen, out, type, indexes, qualifier, valueText);
    // The value text is copied in as given, so it must already be a complete C expression.
    EmitCName(gen, out, 0);
    out->Printf(" = %s", valueText);
}
