// Structures and unions. A Struct is a user type whose members are data: each member is
// an AggregateMbr, a variable that lives inside its aggregate. The structure's check lays
// the members out one after the other on byte boundaries (the elements of a Bit or
// Nibble array member packed by bits), computes the size, collects what the members
// need at run time and detects structures that contain themselves. A Union lays every
// member at offset 0.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/util/dtype.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"

class Parameter;
class Struct;
class StructHelperProc;

// What a member, and through its members a structure, needs at run time.
enum AggregateNeeds : uint32_t {
    NeedsInit = 0x1,
    NeedsCleanup = 0x2,
    NeedsAssign = 0x4,
    NeedsRunTimeMask = 0x7,
    NeedsUserConstructor = 0x10,
    NeedsUserDestructor = 0x20,
    NeedsUserAssign = 0x40,
};

// The type code a union is declared with.
constexpr int32_t DtypeUnionType = 30;

// A data member of a structure or class.
class AggregateMbr : public Variable {
public:
    AggregateMbr(const char* name, const DimRecord* dims, int32_t dataType, Block* block);
    ~AggregateMbr() override;

    int32_t StringKind() const override { return stringKind; }
    void EmitCType(CodeGen* gen, Code* out) override;

    using Symbol::QualifiedName;
    // The short name (owner, dot, name) or the qualified one (block name in front).
    virtual const char* QualifiedName(bool qualified);
    // Whether the data type or the string kind has one of the attribute bits.
    virtual bool HasTypeAttr(uint32_t mask) const;
    virtual uint32_t Offset() const { return offset; }

    uint32_t NeedsFlags() const { return needs; }
    // 1 initialisation, 2 clean-up, 3 assignment: the matching needs bit.
    bool Needs(int32_t what) const;
    bool IsAggregateTyped() const;
    // Runs the variable check and takes over the needs of the member's type; answers the
    // structure (or class) type of an aggregate-typed member.
    Struct* Prepare(int32_t& errors);

    // The initialisation (or release) of this member of the structure that the pointer
    // parameter points to, offset bytes in, written into the helper's body; with
    // wantHelper a member of structure type answers its own structure's helper instead
    // and nothing is written.
    StructHelperProc* EmitInit(CodeGen* gen, Procedure* helper, Code* body, uint32_t offset,
                               Parameter* pointer, bool wantHelper);
    StructHelperProc* EmitDelete(CodeGen* gen, Procedure* helper, Code* body, uint32_t offset,
                                 Parameter* pointer, bool wantHelper);
    // A member that holds the address of a structure of its own kind.
    bool PointsAtOwner() const;
    // The C declarator at an indent: type, name and dimensions, without ";".
    void WriteMemberDeclarator(int32_t level, CodeGen* gen, Code* out);
    // "&pointer->member" in C ("&" only for an address of a member without dimensions).
    void AccessText(CodeGen* gen, Code* out, bool address, Parameter* pointer);
    // The set-up (or with release the release) of the member, as the two above.
    StructHelperProc* EmitMemberOp(CodeGen* gen, Procedure* helper, Code* body, uint32_t offset,
                                   Parameter* pointer, bool wantHelper, bool release);
    // The procedure called on this member of the aggregate the pointer parameter points
    // to: with the member's address, or for each element through the object iterator.
    void EmitCallOnMember(CodeGen* gen, Procedure* caller, Code* body, uint32_t offset,
                          Parameter* pointer, Procedure* procedure);
    // A reference member set to null.
    void EmitNullReference(CodeGen* gen, Code* body, uint32_t offset, Parameter* pointer);
    using Variable::EmitInit;

    UserType* OwnerType() const { return ownerType; }
    void SetOwnerType(UserType* type) { ownerType = type; }
    uint32_t BitOffset() const { return bitOffset; }
    void Place(uint32_t byteOffset, uint32_t bits) {
        offset = byteOffset;
        bitOffset = bits;
    }

    // The address of the member in a helper's TQVM code: the pointer parameter plus the
    // offset.
    void EmitHelperAddress(Code* body, uint32_t offset);

protected:
    void EmitCStrInit(CodeGen* gen, Code* body, const char* address);
    void EmitVmStrInit(CodeGen* gen, Procedure* helper, Code* body);
    void CallTypeHelper(CodeGen* gen, Procedure* helper, Code* body, int32_t key);
    // An object member: its table pointer and construction, or its destruction; a
    // reference member starts as null.
    void EmitObjectOp(CodeGen* gen, Procedure* helper, Code* body, uint32_t offset,
                      Parameter* pointer, bool release);

    UserType* ownerType = nullptr;
    char* shortName = nullptr;
    char* fullName = nullptr;
    uint32_t offset = 0;
    uint32_t bitOffset = 0;
    int32_t stringKind = 0;
    uint32_t needs = 0;
};

class StructMember : public AggregateMbr {
public:
    StructMember(const char* name, const DimRecord* dims, int32_t dataType, Block* block)
        : AggregateMbr(name, dims, dataType, block) {}
    ~StructMember() override;

    int32_t Kind() const override { return SymStructMember; }
    const char* KindName() const override { return "structure member"; }
    const char* CPrefix() const override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    void EmitDeclaration(CodeGen* gen, FILE* file) override;
    int32_t Check() override;
    void WriteListing(FILE* file) override;
    int32_t CheckPublicType() override;
    bool HasTypeAttr(uint32_t mask) const override;

    // The source form at a tab indent; the listing line at a blank indent.
    void EmitDeclarationAt(FILE* file, int32_t indent);
    void WriteListingAt(FILE* file, int32_t indent);
};

class Struct : public UserType {
public:
    // typeCode: DtypeStructType for a structure, DtypeClassType for a class,
    // DtypeUnionType for a union.
    Struct(const char* name, Module* module, int32_t typeCode);
    ~Struct() override;

    // Symbol and UserType operations, in slot order.
    int32_t Kind() const override { return SymStruct; }
    const char* KindName() const override { return "Structure"; }
    bool IsAggregate() const override { return true; }
    const char* CPrefix() const override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    void EmitCType(CodeGen* gen, Code* out) override;
    void EmitDeclaration(CodeGen* gen, FILE* file) override;
    int32_t DataType() const override { return DtypeStruct; }
    uint32_t DataSize() const override { return size; }
    void MarkUsed() override;
    void MarkUnused() override;
    bool IsReferenced() const override;
    uint32_t UseCount() const override;
    int32_t Check() override;
    void WriteListing(FILE* file) override;
    void EmitClear(CodeGen* gen, Code* out) override;
    void EmitDestroy(CodeGen* gen, Code* out) override;
    const char* CKeyword() const override { return "struct"; }
    bool RecursionSeen() const override { return recursionSeen; }

    // Struct operations, in slot order.
    virtual bool IsUnion() const { return false; }
    // Whether a member (through nested structures too) has a type with one of the
    // attribute bits.
    virtual bool NeedsAttr(uint32_t mask) const;
    // Places one member behind the ones before it; answers the member's errors.
    virtual int32_t LayoutMember(AggregateMbr* member, uint32_t& bitPosition);
    virtual const char* MemberCPrefix() const { return "vs_"; }

    using Namespace::AddMember;
    // Declares a member; null for an empty name, a missing block or a duplicate (which
    // is reported at the line).
    StructMember* AddMember(const char* name, const DimRecord* dims, int32_t dataType,
                            uint32_t flags, Block* block, uint32_t line);
    bool EnterMember(AggregateMbr* member, bool makePrivate);
    // A new table of one reference per member for a variable of this type; null
    // without a variable.
    SymTab* MakeRefTable(Variable* variable);
    // A variable of this type counts its references here as well.
    void AddInstanceRef() { instanceRefs++; }
    void ReleaseInstanceRef();
    uint32_t Needs() const { return needs; }
    // A structure the compiler declares for the target (Option Include), not the source.
    bool IsPredefined() const { return predefined; }
    void SetPredefined(bool value) { predefined = value; }

    // The source form at a tab indent; the listing at a blank indent.
    void EmitDeclarationAt(FILE* file, int32_t indent);
    void WriteListingAt(FILE* file, int32_t indent);

    // The helper procedures: both forms are made on the first request with a code
    // generator; afterwards, and without a generator, the one made (null while none).
    StructHelperProc* InitProc(CodeGen* gen, bool arrayForm);
    StructHelperProc* DeleteProc(CodeGen* gen, bool arrayForm);
    StructHelperProc* AssignProc(CodeGen* gen, bool arrayForm);
    // "initStruct", "$initStructN_Main_Point", "assignStruct_5Shape_Point" ...
    char* HelperName(Block* scope, CodeGen* gen, const char* baseName, bool arrayForm) const;

protected:
    StructHelperProc* Helper(CodeGen* gen, int32_t kind, bool arrayForm);

    // The layout steps shared with unions: the once-only guard and the identifier
    // check; answers false when the check is not to run.
    bool BeginCheck(int32_t& errors);
    // The message of a structure without members (none for an imported one).
    int32_t EmptyCheck(const char* kindWord);
    void ListMembers(FILE* file, int32_t indent, const char* kindWord);
    void MarkMemberTypes(bool used);
    // A union member whose data needs work at run time is refused.
    static int32_t RejectNeeds(StructMember* member);

    bool recursionSeen = false;
    bool predefined = false;
    bool layingOut = false;
    // Set while a query walks the members, so that a type that contains itself
    // (reported by the check) is not walked again.
    mutable bool walking = false;
    uint32_t size = 0;
    uint32_t needs = 0;
    uint32_t instanceRefs = 0;
    // Single and array forms of init, delete and assign.
    StructHelperProc* helpers[3][2] = {};
};

class Union : public Struct {
public:
    Union(const char* name, Module* module) : Struct(name, module, DtypeUnionType) {}
    ~Union() override;

    const char* KindName() const override { return "Union"; }
    void WriteListing(FILE* file) override;
    const char* CKeyword() const override { return "union"; }
    bool IsUnion() const override { return true; }
    const char* MemberCPrefix() const override { return "vu_"; }
};
