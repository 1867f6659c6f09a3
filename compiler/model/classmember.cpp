// Members of classes: data members, mixin members with their tables, the references of
// an object's members with their access rules and C text, and the member-reference table
// a method's body looks its object's members up in.
#include "compiler/model/classmember.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/method.h"
#include "compiler/model/progvar.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"

namespace {

// The bits a reference takes over from its member: access, by reference and the implicit
// one-dimensional form.
constexpr uint32_t MemberRefBits = SymAccessMask | VarByRef | VarImplicit1D;

// SymPrivate wins when both bits are set, and a value with neither also reads "protected", so a
// caller has to test the bits first, as CheckAccessViaObject does.
const char* AccessWord(uint32_t flagBits) {
    return (flagBits & SymPrivate) ? "private" : "protected";
}

// The method a procedure is, or null.
Method* MethodOf(Procedure* procedure) {
    // The kind is tested before the cast. A null procedure and one that is not a method both give
    // null, which CheckAccess treats as code outside any class.
    return procedure && procedure->Kind() == SymMethod ? static_cast<Method*>(procedure) : nullptr;
}

}  // namespace

// ---- ClassMember ----

ClassMember::ClassMember(const char* text, const DimRecord* dims, int32_t type, Block* scope)
    : AggregateMbr(text, dims, type, scope) {}

ClassMember::~ClassMember() = default;

Class* ClassMember::OwnerClass() const { return static_cast<Class*>(ownerType); }

// Sets the owner type, which OwnerClass casts back to Class without a test, together with the
// symbol's class. Setting one alone would let the two disagree.
void ClassMember::SetOwnerClass(Class* owner) {
    SetOwnerType(owner);
    SetClass(owner);
}

const char* ClassMember::CPrefix() const {
    Class* owner = OwnerClass();
    if (owner && (owner->IsExternal() || owner->IsCpp())) return "";
    return "vm_";
}

// An object or structure held by value needs what its type needs, so the question goes to the
// type. Held by reference, the member is just an address and the general answer applies.
bool ClassMember::HasTypeAttr(uint32_t mask) const {
    if ((dataType == DtypeStruct || dataType == DtypeClass) && !(flags & VarByRef))
        if (auto* type = dynamic_cast<Struct*>(ResolvedUserType())) return type->NeedsAttr(mask);
    return AggregateMbr::HasTypeAttr(mask);
}

int32_t ClassMember::Check() {
    if (CheckDone()) return 0;
    int32_t errors = 0;
    // Prepare adds its own errors to the count, and the type it gives may be null, hence the tests
    // on it below.
    Struct* type = Prepare(errors);
    // A member that holds the address of an object or structure needs only to start as
    // null, and may point at its own kind.
    if (type && (flags & VarByRef)) needs = dynamic_cast<Class*>(type) ? uint32_t{NeedsInit} : 0U;
    // An object that held itself by value would have no finite size. One held by reference is
    // exempt, since an address has the same size whatever it points at.
    if (type && type->RecursionSeen() && !(flags & VarByRef)) {
        Error(MsgError, "class member \"%s\" creates a recursive definition", Name());
        errors++;
        dataType = DtypeUndefined;
    }
    return errors;
}

int32_t ClassMember::CheckPublicType() {
    Class* owner = OwnerClass();
    if (!owner || owner->IsPrivate()) return 0;
    return AggregateMbr::CheckPublicType();
}

// The table pointer of a class that is not C++ points at program-memory data.
void ClassMember::WriteCDeclarator(int32_t level, CodeGen* gen, Code* out, uint32_t, const char*) {
    if (!gen || !out) return;
    Class* owner = OwnerClass();
    if (owner && !owner->IsCpp() && owner->VtablePointerMember() == this) {
        gen->EmitIndent(static_cast<uint32_t>(level), out);
        out->Append("const vdVirtPtr_t *");
        EmitCName(gen, out, 0);
        return;
    }
    WriteMemberDeclarator(level, gen, out);
}

// Each "bc." steps from a class to its embedded base. Say D derives from B, B includes M through
// mixin m, and M's base N declares x. Seen from D, the first loop writes "bc." to reach B, then
// "vm_m." enters the mixin, the walk restarts at M, and the last loop writes "bc." to reach N. The
// caller adds the member's name. C++ classes get no path, because C++ finds inherited members by
// name.
void ClassMember::WritePathPrefix(CodeGen*, Code* out, Class* owner, const ClassRef* reference) {
    Class* mine = OwnerClass();
    if (!mine || mine->IsCpp() || !out) return;
    MixinMember* via = reference ? reference->ViaMixin() : nullptr;
    if (via) {
        for (Class* c = owner; c && c != via->OwnerClass(); c = c->Base()) out->Append("bc.");
        out->Append(via->CPrefix());
        out->Append(via->Name());
        out->Append(".");
        owner = via->MemberClass();
    }
    for (Class* c = owner; c && c != mine; c = c->Base()) out->Append("bc.");
}

// ---- MixinMember ----

MixinMember::MixinMember(const char* text, Block* scope)
    : ClassMember(text, nullptr, DtypeUserType, scope) {}

MixinMember::~MixinMember() { delete tableVariable; }

// May be called repeatedly: a table that exists is kept. SetHasOverrides and SetOwnerClass must
// have been called before, or no table is made.
void MixinMember::CreateTable() {
    if (hasOverrides && !tableVariable && OwnerClass())
        tableVariable = OwnerClass()->NewTableVariable(this);
}

Class* MixinMember::MemberClass() const { return dynamic_cast<Class*>(ResolvedUserType()); }

// The list starts as a copy of the included class's virtual table, taken at the first call. Once
// it has entries it is not refreshed, so the included class's table should be complete by then.
ObjPtrList& MixinMember::TableList() {
    Class* included = MemberClass();
    if (tableList.Count() == 0 && included) tableList.AppendFrom(included->VirtualTable(), 0);
    return tableList;
}

// The method replaces the included class's entry at its own declared slot; a negative slot is
// ignored. This does not set hasOverrides, and without SetHasOverrides WriteTable writes nothing.
void MixinMember::SetOverride(Method* method) {
    if (!method || method->DeclaredSlot() < 0) return;
    TableList().SetAt(method->DeclaredSlot(), method, true);
}

// Reads the list directly instead of through TableList, so asking does not fill it. While it is
// still empty each slot is out of range and the answer is null.
Method* MixinMember::OverrideAt(Method* method) {
    if (!method || method->DeclaredSlot() < 0 || method->DeclaredSlot() >= tableList.Count())
        return nullptr;
    return static_cast<Method*>(tableList.GetAt(method->DeclaredSlot()));
}

void MixinMember::WriteTable(CodeGen* gen, UniquePtrList* output) {
    if (!hasOverrides || tableWritten || !output) return;
    // Marked before the work starts, so a second call writes no second copy of the table, even
    // when the first one found no included class.
    tableWritten = true;
    Class* included = MemberClass();
    if (!included) return;
    CreateTable();
    included->WriteVirtualTable(gen, output, TableList(), this);
}

void MixinMember::ListVirtualTable(FILE* file) { Class::ListTable(file, tableList, tableVariable); }

void MixinMember::EmitTableData(Code* code) {
    if (tableVariable && code) code->AppendCode(tableVariable->CodeBuffer(), 0);
}

void MixinMember::PushTableAddress(Code* code) {
    // CreateTable must have made the variable before code that sets the table pointer is
    // generated. Reaching this without one is an internal error, not a user's mistake.
    if (!tableVariable) ThrowInternal("missing virtual table");
    // A table without elements or dimensions has no data to refer to, so a zero word is pushed in
    // place of an address. The stack then holds one word in either case.
    if (tableVariable->ElementCount() && tableVariable->DimensionCount()) {
        tableVariable->EmitRef(code, PSHI_W, 2);
        return;
    }
    code->EmitOpWord(PSHI_W, 0);
}

// ---- ClassRef ----

ClassRef::ClassRef(Class* owner, ClassMember* of, Variable* object, const char* text, int32_t type,
                   Block* scope)
    : AggregateRef(text, type, object, scope), ownerClass(owner), member(of) {
    // The reference copies what it needs from the member: access bits, line, user type, string
    // kind and dimensions. The access bits matter to CanAccess and ReportInaccessible, which test
    // the reference's own flags.
    if (member) {
        flags |= member->Flags() & MemberRefBits;
        line = member->Line();
        SetIdentifierCheck(member->IdentifierCheck());
        if (TypeHasAttr(type, AttrUserType)) SetUserType(member->GetUserType(true));
        MakeStringProxy(member->StringKind());
        CopyDimensions(member);
        SetClass(owner);
    }
    if (object) {
        if (object->Line()) line = object->Line();
        SetStorageClass(object->StorageClass());
        SetOwnerInfo(object->Owner());
    }
    if (stringProxy) {
        stringProxy->SetClass(GetClass());
        if (member) stringProxy->CopyDimensions(member);
    }
    // For a hidden member named "Base::x" the length is 4; for a plain "x" it is 0. A nonzero
    // length tells EmitCName to write the member's own name, since "Base::x" is not a C
    // identifier.
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    qualifierLength = colon ? static_cast<uint32_t>(colon - text) : 0;
}

ClassRef::~ClassRef() = default;

const char* ClassRef::CPrefix() const {
    // Named as the member is declared: a C++ class's members have no prefix.
    return ownerClass && (ownerClass->IsExternal() || ownerClass->IsCpp()) ? "" : "vm_";
}

bool ClassRef::IsPrivate() const {
    return (member && member->IsPrivate()) || AggregateRef::IsPrivate();
}

bool ClassRef::IsArray() const { return member ? member->IsArray() : isArray; }

// The flag stops a check that comes back to the same reference while it is running; the inner call
// answers 0. A member object gets its table here, one level at a time: AddMemberRefs does not
// check the references it makes, so a member pointing at its own class does not unfold without
// end.
int32_t ClassRef::Check() {
    if (checking) return 0;
    if (!ownerClass) ThrowInternal("missing class data");
    if (!member) ThrowInternal("missing member data");
    checking = true;
    int32_t errors = AggregateRef::Check();
    // A member that is an object has members of its own, reached through it.
    if (!errors && dataType == DtypeClass && !MemberTable())
        if (auto* memberType = dynamic_cast<Class*>(GetUserType(true)))
            SetMemberTable(memberType->BuildMemberRefs(this));
    checking = false;
    return errors;
}

// The members of an object are set up and released by its class's helpers.
void ClassRef::EmitInit(CodeGen* gen, Code* out) {
    if (!WritesC(gen)) AggregateRef::EmitInit(gen, out);
}

void ClassRef::EmitClear(CodeGen* gen, Code* out) {
    if (!WritesC(gen)) AggregateRef::EmitClear(gen, out);
}

void ClassRef::EmitDestroy(CodeGen* gen, Code* out) {
    if (!WritesC(gen)) AggregateRef::EmitDestroy(gen, out);
}

int32_t ClassRef::CheckIndexing(Block* scope, uint32_t atLine, ExprList* indexes, int32_t mode) {
    // The member judges the indexes when there is one, because the dimensions are declared there.
    // Passed bits are looked at after that, and just when the indexing had no errors.
    const int32_t errors = member ? member->CheckIndexing(scope, atLine, indexes, mode)
                                  : AggregateRef::CheckIndexing(scope, atLine, indexes, mode);
    return errors ? errors : CheckPassedBits(scope, atLine, indexes, mode);
}

// The offset counts from the start of the object. With a mixin member at 8 and the member at 4
// inside it, the answer is 12. The bit offset needs no such correction, as it counts within the
// member's own storage unit.
uint32_t ClassRef::MemberOffset(uint32_t* bitOffset) const {
    if (!member) return AggregateRef::MemberOffset(bitOffset);
    if (bitOffset) *bitOffset = member->BitOffset();
    uint32_t offset = member->Offset();
    // A member of an included class lies inside the mixin member.
    if (viaMixin) offset += viaMixin->Offset();
    return offset;
}

bool ClassRef::ThroughPointer() const {
    auto* parameter = dynamic_cast<Parameter*>(hostVariable);
    return parameter && parameter->IsObjectParam();
}

// ---- Access ----

// The class that declares the member, which the access messages name: a member reached
// through a derived class or an object of one is still its declaring class's.
const char* ClassRef::DeclaringClassName() const {
    Class* declaring = member && member->OwnerClass() ? member->OwnerClass() : ownerClass;
    return declaring ? declaring->Name() : "";
}

// The tests run in the order static, private, protected, Const, and the first that fails reports
// and answers 1, so one use gives one message. An answer of 0 means access is allowed.
int32_t ClassRef::CheckAccess(Procedure* accessing, int32_t mode, Block* scope, uint32_t atLine) {
    Method* method = MethodOf(accessing);
    const uint32_t bits =
        member ? member->Flags() : (IsPrivate() ? static_cast<uint32_t>(SymPrivate) : 0u);
    Class* memberClass = member ? member->OwnerClass() : nullptr;
    const char* ownerName = ownerClass ? ownerClass->Name() : "";
    // A static method runs without an object, so there is no instance whose member it could reach.
    if (method && method->IsStatic() && !(bits & ClassStatic)) {
        ReportAtBlock(scope, atLine, MsgError,
                      "non-static member \"%s\" of class \"%s\" is not accessible", Name(),
                      ownerName);
        return 1;
    }
    if (bits & SymPrivate) {
        // The reference's owner is the class of the object, while memberClass is the class that
        // declares the member. For a private x of Base seen through a Derived object the two
        // differ, and access is refused even inside a method.
        if (!method || memberClass != ownerClass) {
            ReportAtBlock(scope, atLine, MsgError,
                          "private member \"%s\" of class \"%s\" is not accessible", Name(),
                          DeclaringClassName());
            return 1;
        }
    } else if (bits & SymProtected) {
        const bool related =
            ownerClass && (Class::IsDerivedFrom(ownerClass, memberClass) ||
                           (memberClass && memberClass->IncludesClass(ownerClass)));
        if (!method || !related) {
            ReportAtBlock(scope, atLine, MsgError,
                          "protected member \"%s\" of class \"%s\" is not accessible", Name(),
                          DeclaringClassName());
            return 1;
        }
    }
    // The remaining tests concern writing, which just a Const method forbids; reading passes in
    // both kinds of method.
    if (!method || !method->IsConst()) return 0;
    if (mode == 1) {
        ReportAtBlock(scope, atLine, MsgError,
                      "method \"%s\" is Const, member \"%s\" cannot be modified", method->Name(),
                      Name());
        return 1;
    }
    // A called procedure could change the member through the reference, so passing it counts as a
    // possible modification.
    if (mode == 3 || mode == 4) {
        ReportAtBlock(scope, atLine, MsgError,
                      "method \"%s\" is Const, member \"%s\" cannot be passed by reference",
                      method->Name(), Name());
        return 1;
    }
    return 0;
}

// The silent counterpart of the reporting checks. It compares the class of the accessing method
// with the reference's owner, and a procedure that is not a method has a null class there. Writing
// also requires that the object itself can be written.
bool ClassRef::CanAccess(Procedure* accessing, Variable* object, int32_t mode) const {
    Method* method = MethodOf(accessing);
    Class* methodClass = method ? method->OwnerClass() : nullptr;
    if (IsPrivate() && methodClass != ownerClass) return false;
    if ((flags & SymProtected) && !Class::IsDerivedFrom(methodClass, ownerClass)) return false;
    return !(mode == 1 && object && !object->QueryCapability(1));
}

int32_t ClassRef::CheckAccessViaObject(Variable* object, int32_t mode, Block* scope,
                                       uint32_t atLine) {
    const char* objectName = object ? object->Name() : "";
    const char* ownerName = ownerClass ? ownerClass->Name() : "";
    const uint32_t bits = member ? member->Flags() : flags;
    auto* parameter = dynamic_cast<Parameter*>(object);
    const bool viaThis = parameter && parameter->IsObjectParam();
    // Private and protected members pass here just when the object is the method's own object
    // parameter. A null object is not that parameter, so restricted members are refused for it
    // too.
    if ((bits & (SymPrivate | SymProtected)) && !viaThis) {
        ReportAtBlock(scope, atLine, MsgError,
                      "%s member \"%s\" of class \"%s\" is not accessible via object \"%s\"",
                      AccessWord(bits), Name(), DeclaringClassName(), objectName);
        return 1;
    }
    if (mode == 1 && object && !object->QueryCapability(1)) {
        ReportAtBlock(scope, atLine, MsgError,
                      "member \"%s.%s\" of class \"%s\" cannot be modified", objectName, Name(),
                      ownerName);
        return 1;
    }
    return 0;
}

// Judges the access bits alone, not who is accessing, so the caller must already know that access
// is denied. A public member gives no message and the answer 0.
int32_t ClassRef::ReportInaccessible(Block* scope, uint32_t atLine) {
    if (IsPrivate()) {
        ReportAtBlock(scope, atLine, MsgError,
                      "private member \"%s\" of class \"%s\" is not accessible", Name(),
                      DeclaringClassName());
        return 1;
    }
    if (flags & SymProtected) {
        ReportAtBlock(scope, atLine, MsgError,
                      "protected member \"%s\" of class \"%s\" is not accessible", Name(),
                      DeclaringClassName());
        return 1;
    }
    return 0;
}

// ---- C text ----

void ClassRef::EmitCName(CodeGen* gen, Code* out, uint32_t) {
    if (!out) return;
    // A hidden member of a C++ class is written in C++'s own qualified form, with the declaring
    // class in front, which reaches past the derived class's member of the same name.
    if (ownerClass && ownerClass->IsCpp() && qualifierLength && member) {
        member->OwnerClass()->EmitCName(gen, out, 0);
        out->Append("::");
        member->EmitCName(gen, out, 0);
        return;
    }
    if (member && ownerClass && !ownerClass->IsCpp())
        member->WritePathPrefix(gen, out, ownerClass, this);
    // A hidden member named with its class is the member itself in C.
    if (qualifierLength && member)
        member->EmitCName(gen, out, 0);
    else
        Symbol::EmitCName(gen, out, 0);
}

void ClassRef::EmitCName(CodeGen* gen, Code* out, int32_t, bool address) {
    WriteAccessPath(gen, out, nullptr, address);
}

// Inside a method of the owner the member is reached through the object's pointer.
void ClassRef::WriteAccessPath(CodeGen* gen, Code* out, Expression* baseExpr, bool addressForm) {
    if (!gen || !out || !gen->IsC()) return;
    // An array's name already yields its address in C, so "&" is added just for members without
    // dimensions. Strings get their cast first, so that it applies to the whole address.
    if (addressForm) {
        if (dataType == DtypeStr) StrCast(gen, out);
        if (!dimensionCount) out->Append("&");
    }
    if (ownerClass && !ownerClass->IsCpp()) {
        // An explicit base expression takes precedence over the method's object parameter, and
        // that over the host variable. The first two are pointers and need "->"; a host variable
        // is the object itself and takes ".".
        if (baseExpr) {
            out->Append("(");
            baseExpr->GenerateCode(gen, DtypeRef, out, 0);
            out->Append(")->");
        } else if (ThroughPointer()) {
            out->Append(ownerClass->ObjectName());
            out->Append("->");
        } else if (hostVariable) {
            hostVariable->EmitCName(gen, out, 0);
            out->Append(".");
        }
    }
    // The three-argument form writes path and name alone. The four-argument one calls this method
    // and would recurse without end.
    EmitCName(gen, out, 0u);
}

void ClassRef::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                           bool asAddress) {
    const int32_t kind = StringKind();
    // Fixed and bounded strings lie inside the object itself, so their descriptor is made from the
    // member's address. Other kinds are left to the general code.
    const bool inPlace = kind == DtypeStrFixed || kind == DtypeStrBounded;
    if (!inPlace || !gen || !gen->IsC()) {
        AggregateRef::EmitStrDesc(gen, out, indexes, qualifier, asAddress);
        return;
    }
    out->Append(asAddress ? "(vdString_t *)" : "vdStrDesc((vdString_t *)");
    // Taken after the cast or call text and before the access path, so that WriteCElementRef is
    // told where the path begins. Moving it would hand over the wrong stretch of text.
    const uint32_t start = out->Size();
    WriteAccessPath(gen, out, nullptr, true);
    WriteCElementRef(gen, out, start, indexes);
    if (!asAddress) out->Append(")");
}

// ---- The member-reference table of an object ----

SymTab* Class::BuildMemberRefs(Variable* object) {
    if (!object) return nullptr;
    auto* table = new SymTab(object->GetBlock(), SymTabClass);
    table->SetOwnerSymbol(this);
    AddMemberRefs(this, memberTable, table, object, false);
    for (Class* c = base; c; c = c->Base()) {
        AddMemberRefs(c, c->MemberSymTab(), table, object, false);
        AddMemberRefs(c, static_cast<SymTab*>(c->MixinImports()), table, object, true);
    }
    AddMemberRefs(this, static_cast<SymTab*>(mixinImports), table, object, true);
    return table;
}

void Class::AddMemberRefs(const Class* from, SymTab* source, SymTab* target, Variable* object,
                          bool mixin) {
    if (!source) return;
    // The members taken over are indexed by name only; a class's own are in order.
    int32_t index = 0;
    // The index is advanced in the loop's step, so the continue statements below still move on in
    // both kinds of walk.
    for (Symbol* s = mixin ? source->Get(0) : source->Head(); s;
         s = mixin ? source->Get(++index) : s->NextInTable()) {
        if (s->Kind() != SymClassMember) continue;
        // A member a derived class hides is named with its class: "Base::x".
        std::string name = s->Name();
        // A name already taken drops a mixin's member, while a base's member gets a qualified
        // name. If Derived and Base both declare x, Derived's stays "x" and Base's becomes
        // "Base::x"; should that be taken as well, the member is left out.
        if (target->Lookup(name.c_str(), 0)) {
            if (mixin || !from) continue;
            name = std::string(from->Name()) + "::" + name;
            if (target->Lookup(name.c_str(), 0)) continue;
        }
        auto* member = static_cast<ClassMember*>(s);
        // The owner given is this class, the object's, even for inherited members; the member
        // keeps its declaring class. CheckAccess and WritePathPrefix depend on that difference.
        auto* reference = new ClassRef(this, member, object, name.c_str(), member->DataType(),
                                       object->GetBlock());
        // The member's own name was checked where it is declared.
        reference->SetIdentifierCheck(false);
        // MemberOffset and WritePathPrefix need the mixin member to find the way in. Without it
        // the offset would lack the mixin's own and the C path would lack its name.
        if (mixin) reference->SetViaMixin(MixinMemberFor(member->OwnerClass()));
        reference->SetStorageClass(object->StorageClass());
        bool entered = false;
        try {
            entered = target->AddOrThrow(reference);
        } catch (SymException) {}
        // A table that accepts the reference keeps it. If AddOrThrow refuses or throws, entered is
        // still false and the reference must be freed here; the clash gives no message.
        if (!entered) delete reference;
    }
}
