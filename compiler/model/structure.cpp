/*
 * Models structures, unions and their members: lays them out in bytes and bits, works out which
 * run-time handling they need, and writes them as C typedefs, source declarations and listings.
 * AddMember creates a member and enters it in the type's table, and the other operations walk that
 * table. Check places the members one by one through LayoutMember, which checks each member first,
 * and a member's check can lead back into the check of its own type; that is how recursive
 * definitions are found. Needs flow upward from member to type, and a union refuses members whose
 * needs it cannot meet.
 */
#include "compiler/model/structure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/exceptions.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"

namespace {

// The string kind a member's type code gives.
int32_t StringKindOf(int32_t dataType, Block* block) {
    // A plain string becomes an allocated one only if its block asks for that; with no block it is
    // stored in place. The result 0 means "not a string" and is tested as such throughout the
    // member code.
    switch (dataType) {
    case DtypeStr:
        return block && (block->OptimizeFlags() & OptAllocStr) ? DtypeStrKind42 : DtypeStrBounded;
    case DtypeStrFixed:
    case DtypeStrBounded: return dataType;
    default: return 0;
    }
}

void Tabs(FILE* file, int32_t indent) {
    for (int32_t i = 0; i < indent; i++) std::fputc('\t', file);
}

const char* AccessWord(const Symbol* symbol) {
    return symbol->IsPrivate() ? "Private " : "Public ";
}

}  // namespace

// ---- AggregateMbr ----

AggregateMbr::AggregateMbr(const char* text, const DimRecord* dims, int32_t type, Block* scope)
    : Variable(text, dims, type, scope), stringKind(StringKindOf(type, scope)) {
    category = 6;
    if (!stringKind) return;
    // The fixed, bounded and allocated kinds all get the one string type here, so from now on only
    // stringKind tells them apart.
    dataType = DtypeStr;
    // An allocated string holds a descriptor; an in-place one without a declared length
    // the module's string size.
    Module* module = scope ? scope->GetModule() : nullptr;
    // An in-place string takes two bytes more than its length, so a string size of 32 gives an
    // element of 34 bytes. The code that writes declarations takes the two off again.
    if (stringKind == DtypeStrKind42)
        SetElementSize(StrDescSize);
    else if (module)
        SetElementSize(static_cast<uint32_t>(module->StringSize()) + 2);
}

// The member owns both cached names, so a pointer obtained from QualifiedName is valid only as
// long as the member exists.
AggregateMbr::~AggregateMbr() {
    std::free(shortName);
    std::free(fullName);
}

const char* AggregateMbr::QualifiedName(bool qualified) {
    // Built on the first call and then kept. The owner type is set by EnterMember, so a call
    // before that would fix the name without its owner.
    if (!shortName)
        shortName = ownerType ? StrCat3(ownerType->Name(), ".", Name()) : StrDupN(Name());
    if (!qualified) return shortName;
    if (!fullName) {
        // Inside a procedure: the module's name, then the procedure's.
        Procedure* procedure = block ? block->GetProcedure() : nullptr;
        // Member X of type Point in procedure Init of module Main becomes "Main.Init.Point.X".
        // Outside a procedure the name of the block itself comes first.
        Block* scope = procedure ? block->GetModule() : block;
        fullName = StrDupN(scope && scope->Name() ? scope->Name() : "");
        if (procedure) fullName = StrAppendFree(fullName, procedure->Name(), ".");
        fullName = StrAppendFree(fullName, shortName, ".");
    }
    return fullName;
}

// An in-place string member is declared with the C type of its length.
void AggregateMbr::EmitCType(CodeGen* gen, Code* out) {
    if (stringKind != DtypeStrFixed && stringKind != DtypeStrBounded) {
        Variable::EmitCType(gen, out);
        return;
    }
    char name[32];
    FixedStrTypeName(name, sizeof name, stringKind, ElementSize());
    if (out) out->Append(name);
}

// The constructor reduced the data type to the general string type, so an attribute that belongs
// to one string kind is found only by asking for the kind as well.
bool AggregateMbr::HasTypeAttr(uint32_t mask) const {
    return TypeHasAttr(dataType, mask) || (stringKind && TypeHasAttr(stringKind, mask));
}

bool AggregateMbr::Needs(int32_t what) const {
    // The numbers 1 to 3 stand for bits 0 to 2 of needs, so 3 tests the mask 4. Any other number
    // gives false.
    return what >= 1 && what <= 3 && (needs & (1u << (what - 1))) != 0;
}

bool AggregateMbr::IsAggregateTyped() const {
    return dataType == DtypeStruct || dataType == DtypeClass;
}

// Adds the errors of the general variable check to the caller's count and collects the needs that
// come from the member's type. Returns that type for a structure or object member and null for
// others; a missing type is an internal error and throws.
Struct* AggregateMbr::Prepare(int32_t& errors) {
    errors += Variable::Check();
    if (IsAggregateTyped()) {
        auto* type = dynamic_cast<Struct*>(GetUserType(false));
        if (!type) ThrowInternal("missing type for aggregate member");
        needs |= type->Needs();
        return type;
    }
    if (stringKind) needs |= stringKind == DtypeStrKind42 ? NeedsRunTimeMask : NeedsInit;
    return nullptr;
}

// ---- StructMember ----

StructMember::~StructMember() = default;

const char* StructMember::CPrefix() const {
    return ownerType && ownerType->HasExternalCName() ? "" : "vm_";
}

bool StructMember::HasTypeAttr(uint32_t mask) const {
    // A structure held by value has an attribute if one of its own members has it. A member by
    // reference holds just an address, so the members behind it do not count.
    if (dataType == DtypeStruct && !(flags & VarByRef))
        if (auto* type = dynamic_cast<Struct*>(ResolvedUserType())) return type->NeedsAttr(mask);
    return AggregateMbr::HasTypeAttr(mask);
}

int32_t StructMember::CheckPublicType() {
    if (!ownerType || ownerType->IsPrivate()) return 0;
    return Variable::CheckPublicType();
}

int32_t StructMember::Check() {
    // A member already checked reports 0, so its errors are counted once even if several paths
    // reach it.
    if (CheckDone()) return 0;
    int32_t errors = 0;
    // Prepare has already merged the type's needs into this member's, which is why the structure
    // case below has to set them back to 0.
    Struct* type = Prepare(errors);
    // An object member is built, released and assigned by its class; a member that holds
    // the address of a structure needs nothing of it, and may point at its own kind.
    if (auto* cls = dynamic_cast<Class*>(type))
        needs |= (flags & VarByRef) ? NeedsInit : cls->ObjectNeeds();
    else if (type && (flags & VarByRef))
        needs = 0;
    // A type that contains itself by value would have no finite size, while an address ends the
    // recursion. With the type undefined, the member no longer counts as aggregate and later walks
    // do not follow it.
    if (type && type->RecursionSeen() && !(flags & VarByRef)) {
        Error(MsgError, "structure member \"%s\" creates a recursive definition", Name());
        errors++;
        dataType = DtypeUndefined;
    }
    return errors;
}

// One line of the typedef.
bool StructMember::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t) {
    if (!gen || !out) return false;
    WriteMemberDeclarator(level, gen, out);
    out->Append(";\n");
    return true;
}

// The element count of a Bit or Nibble dimension is in bytes.
bool AggregateMbr::PointsAtOwner() const {
    // Such a member is written inside the typedef of its own type, where C does not know the
    // typedef name yet, so both the typedef and the member must use the tag.
    return (flags & VarByRef) && (dataType == DtypeStruct || dataType == DtypeClass) && ownerType &&
           const_cast<AggregateMbr*>(this)->GetUserType(false) == ownerType;
}

void AggregateMbr::WriteMemberDeclarator(int32_t level, CodeGen* gen, Code* out) {
    gen->EmitIndent(static_cast<uint32_t>(level), out);
    if (IsVolatile()) out->Append("volatile ");
    if (PointsAtOwner()) out->Printf("%s ", ownerType->CKeyword());
    gen->EmitSymbolType(this, out, "", " ");
    if (flags & VarByRef) out->Append("*");
    EmitCName(gen, out, 0);
    if (!(flags & VarImplicit1D)) {
        // The dimensions are written last to first, because in C the rightmost index varies
        // fastest: bounds (1 To 2, 1 To 3) become [3][2], which keeps the first index the fastest.
        for (uint32_t i = dimensionCount; i-- > 0;) {
            // Subtracted in 64 bits, since bounds far apart could overflow 32. Bits and nibbles
            // round up to whole bytes: bounds 0 To 9 have span 9, so bits take (9 + 8) / 8 = 2
            // bytes; 0 To 4 in nibbles take (4 + 2) / 2 = 3.
            const int64_t span = static_cast<int64_t>(HighBound(i)) - LowBound(i);
            const int64_t count = dataType == DtypeBit      ? (span + 8) / 8
                                  : dataType == DtypeNibble ? (span + 2) / 2
                                                            : span + 1;
            out->Printf("[%u]", static_cast<uint32_t>(count));
        }
    }
}

void StructMember::EmitDeclaration(CodeGen*, FILE* file) { EmitDeclarationAt(file, 0); }

void StructMember::EmitDeclarationAt(FILE* file, int32_t indent) {
    if (!file) return;
    Tabs(file, indent);
    std::fprintf(file, "%s%s", AccessWord(this), Name());
    WriteDims(file);
    if (stringKind == DtypeStrFixed) {
        std::fprintf(file, " As String*%u\n", ElementSize() - 2);
    } else if (stringKind == DtypeStrBounded) {
        std::fprintf(file, " As BoundedString(%u)\n", ElementSize() - 2);
    } else if (ResolvedUserType() && (dataType == DtypeEnum || dataType == DtypeStruct)) {
        const char* text = ResolvedUserType()->TypeName(false);
        // Only the text after the first blank is written, so "Struct Point" would appear as
        // "Point"; a name without a blank is written whole.
        const char* blank = std::strchr(text, ' ');
        std::fprintf(file, " As %s\n", blank ? blank + 1 : text);
    } else {
        std::fprintf(file, " As %s\n", ::DataTypeName(dataType));
    }
}

void StructMember::WriteListing(FILE* file) { WriteListingAt(file, 0); }

void StructMember::WriteListingAt(FILE* file, int32_t indent) {
    if (file) std::fprintf(file, "%*s%s\n", indent, "", Name());
}

// ---- Struct ----

Struct::Struct(const char* text, Module* module, int32_t typeCode)
    : UserType(text, typeCode, module) {
    switch (typeCode) {
    case DtypeStructType: SetTypeText("Struct"); break;
    case DtypeClassType: SetTypeText("Class"); break;
    case DtypeUnionType: SetTypeText("Union"); break;
    default: SetTypeText("<unknown>"); break;
    }
}

Struct::~Struct() = default;

const char* Struct::CPrefix() const {
    if (const char* own = OwnCPrefix()) return own;
    if (HasExternalCName()) return "";
    return MemberCPrefix();
}

// A structure of a C header known by its tag alone is "struct tag" in C.
void Struct::EmitCType(CodeGen* gen, Code* out) {
    if (HasExternalCName() && ExplicitCName())
        out->Append(ExplicitCName());
    else
        EmitCName(gen, out, 0);
}

void Struct::ReleaseInstanceRef() {
    // A release too many leaves the count at 0, as UseCount adds it to the symbol's own count.
    if (instanceRefs) instanceRefs--;
}

uint32_t Struct::UseCount() const { return instanceRefs + Symbol::UseCount(); }
bool Struct::IsReferenced() const { return UseCount() != 0; }

// A structure in use keeps the types of its members in use.
void Struct::MarkUsed() {
    Symbol::MarkUsed();
    MarkMemberTypes(true);
}

void Struct::MarkUnused() {
    Symbol::MarkUnused();
    MarkMemberTypes(false);
}

void Struct::MarkMemberTypes(bool used) {
    // Types can refer to each other in a circle, for instance a Node with a by-reference Node
    // member. Marking the member's type comes back here, and the flag ends the walk. NeedsAttr
    // uses the same flag, so each walk must clear it on the way out.
    if (walking) return;
    walking = true;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        auto* member = dynamic_cast<AggregateMbr*>(s);
        UserType* type =
            member && member->IsAggregateTyped() ? member->GetUserType(false) : nullptr;
        if (type && used)
            type->MarkUsed();
        else if (type)
            type->MarkUnused();
        // A structure builds, releases and assigns its objects with their class's methods.
        auto* cls = s->Kind() == SymStructMember ? dynamic_cast<Class*>(type) : nullptr;
        // A class is found only where a member and its type were, so the member needs no null
        // test. A member by reference does not build or release its object and leaves the methods
        // unmarked.
        if (cls && !(member->Flags() & VarByRef)) cls->MarkObjectMethods(used);
    }
    walking = false;
}

bool Struct::NeedsAttr(uint32_t mask) const {
    // Entered again through a member of the same type, this adds nothing to the answer; the outer
    // walk still looks at the remaining members.
    if (walking) return false;
    walking = true;
    bool found = false;
    for (Symbol* s = memberTable->Head(); s && !found; s = s->NextInTable())
        if (s->Kind() == SymStructMember) found = static_cast<StructMember*>(s)->HasTypeAttr(mask);
    walking = false;
    return found;
}

StructMember* Struct::AddMember(const char* text, const DimRecord* dims, int32_t type,
                                uint32_t flagBits, Block* scope, uint32_t atLine) {
    if (!text || !*text || !scope) return nullptr;
    if (Symbol* earlier = FindMember(text, 0)) {
        ReportAtBlock(scope, atLine, MsgError, "structure member \"%s\" already defined at line %u",
                      text, earlier->Line());
        return nullptr;
    }
    auto* member = new StructMember(text, dims, type, scope);
    // The flags must be set before EnterMember, which adds the private flag to them; set
    // afterwards, they would overwrite it.
    member->SetFlags(flagBits);
    member->SetLine(atLine);
    if (flagBits & DeclVolatile) member->SetVolatile(true);
    // On success the table holds the member; on failure it is still owned here and is deleted. A
    // member not declared public is entered as private.
    if (EnterMember(member, !(flagBits & SymPublic))) return member;
    delete member;
    return nullptr;
}

bool Struct::EnterMember(AggregateMbr* member, bool makePrivate) {
    if (!member || !AddMember(member)) return false;
    member->SetOwnerType(this);
    if (makePrivate) member->SetFlags(member->Flags() | SymPrivate);
    return true;
}

bool Struct::BeginCheck(int32_t& errors) {
    // Tested before checkDone, so that a re-entry during layout is recorded as recursion and not
    // taken for a finished check. StructMember::Check reads the result.
    if (layingOut) {
        // Entered again through a member of this very type.
        recursionSeen = true;
        return false;
    }
    if (checkDone) return false;
    Symbol::Check();
    errors = CheckIdentifier();
    return true;
}

int32_t Struct::EmptyCheck(const char* kindWord) {
    if (flags & SymExternalFile) return 0;
    Error(MsgError, "%s \"%s\" contains no members", kindWord, Name());
    return 1;
}

// Lays the members out: one after the other in a structure, each at offset 0 in a
// union, where the largest member gives the size.
int32_t Struct::Check() {
    int32_t errors = 0;
    if (!BeginCheck(errors)) return 0;
    const char* word = IsUnion() ? "Union" : "Structure";
    if (memberTable->Count() == 0) return errors + EmptyCheck(word);
    layingOut = true;
    // During layout, size counts the whole bytes closed so far and bitPosition the bits used after
    // them, which may exceed 8 in a run of bit members.
    uint32_t bitPosition = 0;
    uint32_t largest = 0;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymStructMember) {
            Error(MsgInternal, "unexpected entry in %s %s table", word, Name());
            errors++;
            continue;
        }
        auto* member = static_cast<StructMember*>(s);
        // In a union, size serves as scratch space for one member at a time. A 4-byte member
        // followed by 10 bits gives 4 and then (10 + 7) / 8 = 2, so largest stays 4.
        if (IsUnion()) size = bitPosition = 0;
        errors += LayoutMember(member, bitPosition);
        AddDependency(member);
        if (IsUnion()) {
            largest = std::max(largest, size + (bitPosition + 7) / 8);
            errors += RejectNeeds(member);
        } else {
            needs |= member->NeedsFlags();
        }
    }
    // Bits still open at the end round up to whole bytes: 5 bytes and 3 bits make a size of 6.
    size = IsUnion() ? largest : size + (bitPosition + 7) / 8;
    layingOut = false;
    return errors;
}

int32_t Struct::LayoutMember(AggregateMbr* member, uint32_t& bitPosition) {
    // A member with errors is not placed and takes no space.
    if (int32_t errors = member->Check()) return errors;
    uint32_t n = member->TotalSize();
    const int32_t type = member->DataType();
    // Closes a run of bits, so that this member starts on a fresh byte: size 4 with 3 bits open
    // becomes size 5 with none.
    if (member->HasOwnStorage()) {
        size += (bitPosition + 7) / 8;
        bitPosition = 0;
    }
    // A ByRef member holds an address, an array of them one per element; an implicit
    // one-dimensional array is the address of its first element.
    if (member->Flags() & VarByRef) {
        const bool single = !member->DimensionCount() || (member->Flags() & VarImplicit1D);
        n = SizeProduct(DataTypeSize(TargetAddrType), single ? 1 : member->ElementCount());
    }
    if (type == DtypeBit || type == DtypeNibble) {
        if (type == DtypeNibble) {
            // Rounds up to a multiple of 4, so that a nibble never straddles two bytes: bit 1
            // moves to 4, bit 5 to 8. The count in nibbles then becomes bits.
            bitPosition = (bitPosition + 3) & ~3u;
            n = SizeProduct(n, 4);
        }
        // With size 2 and bitPosition 11 the member lands at byte 3, bit 3.
        member->Place(size + bitPosition / 8, bitPosition % 8);
        if (IsUnion())
            size = (n + 7) / 8;
        else
            bitPosition += n;
        return 0;
    }
    // No padding is added for alignment: a 4-byte member after a single byte gets offset 1.
    member->Place(size, 0);
    size = SizeSum(size, n);
    return 0;
}

// The typedef of the structure, written in the pass that its scope selects.
bool Struct::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t select) {
    if (!gen || !out || !(select & (DefExtern | DefExternMember))) return false;
    // Outside a class, a public structure is written only in a pass that selects DefExtern, any
    // other only in a pass without it, so the two kinds of pass do not both write it. A type
    // within a class is written in either.
    if (!GetClass() && ((select & DefExtern) != 0) != (ScopeClass() == VisPublic)) return false;
    const uint32_t indent = static_cast<uint32_t>(level);
    // A structure that points at its own kind names itself by its tag too.
    bool tagged = false;
    for (Symbol* s = memberTable->Head(); s && !tagged; s = s->NextInTable())
        tagged = s->Kind() == SymStructMember && static_cast<StructMember*>(s)->PointsAtOwner();
    gen->EmitIndent(indent, out);
    out->Printf("typedef %s", CKeyword());
    // The tag is the same text as the typedef name after the closing brace, and matches what
    // WriteMemberDeclarator writes for the pointing member.
    if (tagged) {
        out->Append(" ");
        EmitCName(gen, out, 0);
    }
    out->Append("\n");
    gen->EmitIndent(indent, out);
    out->Append("{\n");
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymStructMember) s->EmitCDefinition(level + 1, gen, out, select);
    gen->EmitIndent(indent, out);
    out->Append("} ");
    EmitCName(gen, out, 0);
    out->Append(";\n");
    return true;
}

void Struct::EmitClear(CodeGen* gen, Code* out) {
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymStructMember) s->EmitClear(gen, out);
}

void Struct::EmitDestroy(CodeGen* gen, Code* out) {
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymStructMember) s->EmitDestroy(gen, out);
}

void Struct::EmitDeclaration(CodeGen*, FILE* file) { EmitDeclarationAt(file, 0); }

// A union keeps its own word, so that its members are read back at offset 0.
void Struct::EmitDeclarationAt(FILE* file, int32_t indent) {
    if (!file) return;
    const char* word = IsUnion() ? "Union" : "Structure";
    Tabs(file, indent);
    std::fprintf(file, "%s%s %s\n", AccessWord(this), word, Name());
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymStructMember)
            static_cast<StructMember*>(s)->EmitDeclarationAt(file, indent + 1);
    Tabs(file, indent);
    std::fprintf(file, "End %s\n", word);
}

void Struct::WriteListing(FILE* file) { WriteListingAt(file, 0); }
void Struct::WriteListingAt(FILE* file, int32_t indent) { ListMembers(file, indent, "Struct"); }

void Struct::ListMembers(FILE* file, int32_t indent, const char* kindWord) {
    if (!file) return;
    std::fprintf(file, "%*s%s %s\n", indent, "", kindWord, Name());
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymStructMember)
            static_cast<StructMember*>(s)->WriteListingAt(file, indent + 2);
    std::fprintf(file, "%*sEnd %s", indent, "", kindWord);
}

// Members whose data needs work at run time cannot share their bytes.
int32_t Struct::RejectNeeds(StructMember* member) {
    const uint32_t bits = member->NeedsFlags();
    const char* reason = nullptr;
    // The first reason that applies is the only one reported, so a member counts as one error at
    // most. The general mask comes last to let the specific messages win; an allocated string,
    // which has no constructor of its own, ends up there.
    if (bits & NeedsUserConstructor)
        reason =
            "member \"%s\" has a user-defined default constructor and thus cannot be part of "
            "a union";
    else if (bits & NeedsUserAssign)
        reason =
            "member \"%s\" has a user-defined assignment constructor and thus cannot be part "
            "of a union";
    else if (bits & NeedsUserDestructor)
        reason = "member \"%s\" has a user-defined destructor and thus cannot be part of a union";
    else if (bits & NeedsRunTimeMask)
        reason =
            "member \"%s\" requires special initialization, assignment or de-initialization "
            "and thus cannot be part of a union";
    if (!reason) return 0;
    member->Error(MsgError, reason, member->Name());
    return 1;
}

// ---- Union ----

Union::~Union() = default;

void Union::WriteListing(FILE* file) { ListMembers(file, 0, "Union"); }
