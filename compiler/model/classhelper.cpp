// The helper procedures of a class: their parameters and names, and the code of each
// kind, as TQVM code or C text. A helper's code is generated when it is made.
#include "compiler/model/classhelper.h"

#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/class.h"
#include "compiler/model/classmember.h"
#include "compiler/model/method.h"
#include "compiler/model/structhelper.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"

namespace {

// Frame offsets of the parameters of each kind (TQVM).
constexpr int32_t SingleObject = -6;
// The object and count words of the array helpers: the object was added first and so lies deeper.
// These offsets have to agree with the addresses given out in the constructor.
constexpr int32_t ArrayObject = -8;
constexpr int32_t ArrayCount = -6;
constexpr int32_t AssignDst = -8;
constexpr int32_t AssignSrc = -6;
// The destination and source words of the array assignment, read and written together as one
// double word from this offset; its count lies at ArrayCount.
constexpr int32_t AssignNPointers = -10;

// Frame offsets are encoded as 16-bit two's complement, so -8 becomes 0xFFF8.
uint32_t Frame(int32_t offset) { return static_cast<uint32_t>(offset) & 0xFFFF; }

// The distance counts from the end of the branch, an opcode byte and a word, hence the 3. A branch
// 20 bytes after its target gives -23, encoded as 0xFFE9.
uint32_t Displacement(uint32_t target, uint32_t branchAt) {
    return (target - (branchAt + 3)) & 0xFFFF;
}

// These kinds take the extra "cnt" parameter.
bool IsArrayKind(int32_t kind) {
    return kind == HelperInitN || kind == HelperDeleteN || kind == HelperAssignN;
}

// The class of a class-typed member.
Class* MemberClassOf(ClassMember* member) {
    return member->DataType() == DtypeClass ? dynamic_cast<Class*>(member->GetUserType(true))
                                            : nullptr;
}

uint32_t ElementSizeOf(ClassMember* member) {
    // A count of 0 is treated as a single element, which also avoids dividing by zero. Four
    // elements in 24 bytes give 6.
    const uint32_t n = member->ElementCount();
    return n ? member->TotalSize() / n : member->TotalSize();
}

}  // namespace

// ---- Construction ----

ClassHelperProc::ClassHelperProc(const char* text, Module* module, Class* owner, int32_t helperKind)
    : HelperProc(text, DtypeSub, module, 0),
      kind(helperKind),
      tableInitOnly(helperKind == HelperVtblInit),
      ownerClass(owner),
      bodyText(module && IsCCodeType(module->CodeGenKind()) ? CodeTypeC : CodeTypeVm) {
    SetClass(owner);
    // The order in which object, source and count are added fixes their places in the frame, and
    // the generated code addresses them by the constants above. Reordering them means changing
    // those constants too.
    object = Procedure::AddObjectParameter(owner, false);
    if (kind == HelperAssign || kind == HelperAssignN) {
        auto* from = new Parameter("src", DtypeClass, PassByRef, false, nullptr, module);
        from->SetUserType(owner);
        from->SetDataType(DtypeClass);
        if (AttachParameter(from, false)) source = from;
    }
    if (IsArrayKind(kind)) count = AddParameter("cnt", DtypeUInt, PassByVal, false, nullptr);
    // The layout has to come before the addresses are given out, because they are computed from
    // paramBytes.
    LayoutParameters(true);
    // The parameters lie below the frame, the first deepest.
    int32_t offset = -paramBytes - 4;
    // For an array assignment paramBytes is 6, so the object gets -10, the source -8 and the count
    // -6. A helper with the object alone starts at -6.
    for (Parameter* p = FirstParam(); p; p = p->Next()) {
        p->SetAddress(static_cast<uint32_t>(offset), false);
        offset += static_cast<int32_t>(p->StorageSize());
    }
}

ClassHelperProc::~ClassHelperProc() = default;

// The prefix applies to helpers of ordinary classes; those of a class marked as C++ keep their
// bare name.
const char* ClassHelperProc::CPrefix() const {
    return ownerClass && ownerClass->IsCpp() ? "" : "vf_";
}

const char* ClassHelperProc::NamespacePrefix(uint32_t flagBits) const {
    if (ownerClass && !ownerClass->IsCpp()) return ownerClass->NamespacePrefix(flagBits);
    return Procedure::NamespacePrefix(flagBits);
}

char* ClassHelperProc::CNameString() {
    if (ownerClass && ownerClass->IsCpp()) return StrDupN(NameBody());
    Code text(CodeTypeC);
    EmitCName(nullptr, &text, 0);
    // The text is built in a local buffer, so the result has to be a copy.
    return text.CopyString(0, text.Size());
}

// The size covers the body without head or return instruction. A helper that would just return
// thus counts as having no code, and callers use this to leave out the call.
bool ClassHelperProc::HasCode() const { return emitted && codeSize > 0; }

void ClassHelperProc::WriteHelperDecl(CodeGen* gen, Code* out, int32_t indent) {
    out->Indent(static_cast<uint32_t>(indent));
    EmitCType(gen, out);
    out->Append(" ");
    out->Append(NameBody());
    EmitParamList(gen, out, FirstParam(), 0);
    out->Append(";\n");
}

// ---- Code ----

uint32_t ClassHelperProc::EmitCode(CodeGen* gen, Code*) {
    // The flag is set before the body is made, so a request for the same helper during its own
    // generation returns here instead of recursing.
    if (emitted) return code.Size();
    emitted = true;
    const bool c = WritesC(gen);
    Code body(c ? static_cast<CodeType>(gen->mode) : CodeTypeVm);
    if (c) {
        // The C text below is written with this helper as the current procedure; the field is
        // reset to null once the body is complete.
        gen->currentProcedure = this;
        WritePrototype(gen, &body, static_cast<int32_t>(CHeadDefinition));
        body.Append("\n{\n");
    }
    // Measuring starts after the C head, so an empty body has length 0 and HasCode() reports false
    // even though the head was written.
    const uint32_t start = body.Size();
    switch (kind) {
    case HelperInitN:
    case HelperDeleteN:
        // In C text the array kinds get no body. Arrays of embedded objects go through an iterator
        // call with the single function instead, as in EmitMemberVtblInit.
        if (!c)
            EmitArrayLoop(gen, &body,
                          kind == HelperInitN ? ownerClass->InitHelper(gen, false)
                                              : ownerClass->DeleteHelper(gen, false));
        break;
    case HelperAssignN:
        if (!c) EmitAssignLoop(gen, &body);
        break;
    case HelperVtblInit: ownerClass->InitTablePointer(gen, &body, object, 1); break;
    default: EmitMemberWalk(gen, &body); break;
    }
    const uint32_t length = body.Size() - start;
    bodyText.Reset();
    bodyText.codeType = body.codeType;
    if (c) {
        bodyText.AppendRange(&body, start, length);
        body.Append("}\n");
        gen->currentProcedure = nullptr;
    } else if (paramBytes) {
        // The return takes the parameter bytes with it, which is why the calls generated in this
        // code have no clean-up after them.
        body.EmitOpByte(RET_B, static_cast<uint32_t>(paramBytes));
    } else {
        body.EmitByte(RET);
    }
    code.codeType = body.codeType;
    // The start has to be noted before the body is appended, as it is the size of the code so far.
    codeStart = code.Size();
    AppendCode(&body);
    codeSize = length;
    generated = true;
    return code.Size();
}

// For each of the "cnt" objects the single helper is called; the pointer moves on.
void ClassHelperProc::EmitArrayLoop(CodeGen*, Code* out, ClassHelperProc* single) {
    // Without a single helper that does something the loop is left out, so the array helper has no
    // code either and calls to it can be dropped.
    if (!single || !single->HasCode()) return;
    const uint32_t loop = out->Size();
    // The pointer is pushed and duplicated; one copy is advanced by the object size and stored
    // back, the other stays on the stack as the argument of the call.
    out->EmitOpWord(PSHR_W, Frame(ArrayObject));
    out->EmitByte(DUP_W);
    out->EmitOpWord(PSHI_W, ownerClass->DataSize());
    out->EmitByte(ADD_W);
    out->EmitOpWord(POPR_W, Frame(ArrayObject));
    single->EmitRef(out, CALL, 2);
    AddCall(single);
    // The count is decremented in place through its address, then read again for the test. Since
    // the test follows the call, the body runs once before the count is looked at, so the count
    // passed in must be at least 1.
    out->EmitOpWord(PSHR_A, Frame(ArrayCount));
    out->EmitByte(DECI_W);
    out->EmitOpWord(PSHR_W, Frame(ArrayCount));
    out->EmitByte(CVTX_W);
    out->EmitOpWord(BRA_T, Displacement(loop, out->Size()));
}

void ClassHelperProc::EmitAssignLoop(CodeGen*, Code* out) {
    Method* assign = ownerClass->AssignMethod(false);
    // A class without an assignment method gets an empty loop, and HasCode() is then false for the
    // helper.
    if (!assign) return;
    const uint32_t loop = out->Size();
    // Destination and source are pushed as one double word; the duplicate is advanced while the
    // original pair remains as the arguments of the assignment call.
    out->EmitOpWord(PSHR_D, Frame(AssignNPointers));
    out->EmitByte(DUP_D);
    out->EmitOpWord(PSHI_W, ownerClass->DataSize());
    // Doubling the size word makes a double word with the size in both halves, so one addition
    // moves both pointers: size 6 adds 0x00060006. This holds as long as the lower half does not
    // carry into the upper one.
    out->EmitByte(DUP_W);
    out->EmitByte(ADD_D);
    out->EmitOpWord(POPR_D, Frame(AssignNPointers));
    assign->EmitRef(out, CALL, 2);
    AddCall(assign);
    out->EmitOpWord(PSHR_A, Frame(ArrayCount));
    out->EmitByte(DECI_W);
    out->EmitOpWord(PSHR_W, Frame(ArrayCount));
    out->EmitByte(CVTX_W);
    out->EmitOpWord(BRA_T, Displacement(loop, out->Size()));
}

// The class's own data members, from the end of the base part on.
void ClassHelperProc::EmitMemberWalk(CodeGen* gen, Code* out) {
    // Offsets count from the start of the object, so the first own member lies directly behind the
    // base part.
    uint32_t offset = ownerClass->BaseSize();
    // An assignment leaves the base part to the base's assignment method: the pending
    // run starts over it and is flushed with the pointer advance only.
    uint32_t run = 0;
    // The last data member is looked up beforehand because no pointer advance is needed after it.
    ClassMember* last = nullptr;
    for (Symbol* s = ownerClass->MemberSymTab()->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymClassMember) last = static_cast<ClassMember*>(s);
    // The count of 0 copies nothing and just moves both pointers past the base part. A class
    // without a base part has size 0 here, and the step produces no code.
    if (kind == HelperAssign && !WritesC(gen)) EmitCopyStep(gen, out, false, offset, 0, true);
    for (Symbol* s = ownerClass->MemberSymTab()->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymClassMember) continue;
        auto* member = static_cast<ClassMember*>(s);
        switch (kind) {
        case HelperInit:
            // The table pointer is set before the member's constructor is called, so virtual calls
            // made during construction find a table.
            if (member->DataType() == DtypeClass) EmitMemberVtblInit(gen, out, member, offset);
            EmitMemberInit(gen, out, member, offset);
            break;
        case HelperDelete: EmitMemberDelete(gen, out, member, offset); break;
        case HelperAssign:
            if (!WritesC(gen)) EmitMemberAssign(gen, out, member, run, offset, member == last);
            break;
        default: break;
        }
        // For assignments EmitMemberAssign moves the offset itself; adding the size here as well
        // would count each member twice.
        if (kind != HelperAssign) offset += member->TotalSize();
    }
    // Plain members at the end of the class are still pending after the loop. They are copied
    // without an advance, as nothing follows them.
    if (kind == HelperAssign && !WritesC(gen) && run) EmitCopyStep(gen, out, false, run, 1, false);
}

// An embedded object of a class with a table gets its table pointer: its class's own, or
// the member's table of an included class whose methods are overridden here.
void ClassHelperProc::EmitMemberVtblInit(CodeGen* gen, Code* out, ClassMember* member,
                                         uint32_t offset) {
    Class* memberClass = MemberClassOf(member);
    // A reference member holds no object of its own, so there is no table pointer to set.
    if (!memberClass || (member->Flags() & VarByRef)) return;
    ClassHelperProc* init = memberClass->GetHelper(gen, HelperVtblInit);
    auto* mixin = dynamic_cast<MixinMember*>(member);
    // An included class without overridden methods is treated like an ordinary embedded object and
    // keeps its class's own table.
    if (mixin && !mixin->HasOverrides()) mixin = nullptr;
    if (!mixin && (!init || !init->HasCode())) return;
    const uint32_t n = member->ElementCount();
    if (WritesC(gen)) {
        out->Indent(1);
        // Arrays are handed to the iterator with the class's helper, the element count and the
        // size of one element.
        if (n >= 2) {
            out->Append("vdObjIterator(");
            member->AccessText(gen, out, false, object);
            out->Append(", (vdObjIteratorFunc_t)");
            init->EmitCName(gen, out, 0);
            out->Printf(", %u, %u);\n", n, ElementSizeOf(member));
        } else if (mixin) {
            // The table pointer is assigned directly here, since the class's helper would install
            // the included class's own table and the overrides would not be reached.
            member->AccessText(gen, out, false, object);
            out->Append(".");
            memberClass->WritePointerPath(gen, out);
            out->Append(" = ");
            if (memberClass->UsedSlotCount())
                ownerClass->WriteTableName(gen, out, mixin);
            else
                out->Append("(vdVirtPtr_t)0");
            out->Append(";\n");
        } else {
            init->EmitCName(gen, out, 0);
            out->Append("(&");
            member->AccessText(gen, out, false, object);
            out->Append(");\n");
        }
        // The call is recorded for the cases that name the helper; the direct assignment makes no
        // call.
        if (init && !mixin) AddCall(init);
        return;
    }
    if (n < 2 && mixin) {
        // The table address is pushed as the value and the member's address after it, the order
        // POPIS_W expects for its store.
        mixin->PushTableAddress(out);
        member->EmitHelperAddress(out, offset);
        out->EmitByte(POPIS_W);
        return;
    }
    // The member's address is the argument, either of the direct call or of the iterator that
    // steps through the elements.
    member->EmitHelperAddress(out, offset);
    if (n < 2)
        init->EmitRef(out, CALL, 2);
    else
        Class::EmitIteratorCall(out, this, init, n, ElementSizeOf(member));
    AddCall(init);
}

// A reference member starts as null; an embedded object is constructed; a member with
// an initial value gets it; strings and structures are set up by their helpers.
void ClassHelperProc::EmitMemberInit(CodeGen* gen, Code* out, ClassMember* member,
                                     uint32_t offset) {
    const bool c = WritesC(gen);
    if (member->Flags() & VarByRef) {
        member->EmitNullReference(gen, out, offset, object);
        return;
    }
    if (Class* memberClass = MemberClassOf(member)) {
        Method* construct = memberClass->DefaultConstructor(false);
        // A constructor without code is not called. The return after it applies either way, so an
        // embedded object does not reach the initial value handling below.
        if (construct && construct->HasCode())
            EmitHelperCallOnMember(gen, out, member, offset, construct);
        return;
    }
    if (Expression* value = member->InitValueExpr()) {
        if (c) {
            out->Indent(1);
            member->AccessText(gen, out, false, object);
            member->InitValue(gen, out, value, 0, false);
            out->Append(";\n");
        } else {
            // The value goes on the stack before the address, and the pop below has to match the
            // width of the member's type: one byte, one word, a double word or a string.
            value->GenerateCode(gen, member->DataType(), out, 0);
            member->EmitHelperAddress(out, offset);
            switch (member->DataType()) {
            case DtypeBool:
            case DtypeByte: out->EmitByte(POPIS_B); break;
            case DtypeInt:
            case DtypeUInt:
            case DtypeEnum: out->EmitByte(POPIS_W); break;
            case DtypeLong:
            case DtypeULong:
            case DtypeSng:
            case DtypeDoub: out->EmitByte(POPIS_D); break;
            case DtypeStr: out->EmitByte(POPIS_S); break;
            default: ThrowInternal("unsupported Based type");
            }
        }
    }
    // The last argument selects the direction: false sets the member up here, while
    // EmitMemberDelete passes true to release it.
    if (member->StringKind() || member->DataType() == DtypeStruct)
        member->EmitMemberOp(gen, this, out, offset, object, false, false);
}

void ClassHelperProc::EmitMemberDelete(CodeGen* gen, Code* out, ClassMember* member,
                                       uint32_t offset) {
    // The object behind a reference is not owned by this one, so it is left alone.
    if (member->Flags() & VarByRef) return;
    if (Class* memberClass = MemberClassOf(member)) {
        Method* destroy = memberClass->Destructor(false);
        // As with constructors, an empty destructor costs no call.
        if (destroy && destroy->HasCode())
            EmitHelperCallOnMember(gen, out, member, offset, destroy);
        return;
    }
    // Other string kinds, and structures without the cleanup flag, need no code when the object
    // goes away.
    const bool needsRelease = member->StringKind() == DtypeStrKind42 ||
                              (member->DataType() == DtypeStruct && member->StructType() &&
                               (member->StructType()->Needs() & NeedsCleanup));
    if (needsRelease) member->EmitMemberOp(gen, this, out, offset, object, false, true);
}

// The helper called on the member: with its address, or for each element.
void ClassHelperProc::EmitHelperCallOnMember(CodeGen* gen, Code* out, ClassMember* member,
                                             uint32_t offset, Procedure* helper) {
    member->EmitCallOnMember(gen, this, out, offset, object, helper);
}

// Plain members are copied in runs of bytes; strings, structures and objects that need
// more through their own assignment.
void ClassHelperProc::EmitMemberAssign(CodeGen* gen, Code* out, ClassMember* member, uint32_t& run,
                                       uint32_t& offset, bool last) {
    Class* memberClass = MemberClassOf(member);
    Struct* structure = member->DataType() == DtypeStruct ? member->StructType() : nullptr;
    const bool allocated = member->StringKind() == DtypeStrKind42;
    const uint32_t n = member->ElementCount();
    Procedure* assign = nullptr;
    // An array of objects goes through the class's array helper, a single object straight through
    // its assignment method.
    if (memberClass)
        assign = n > 1 ? static_cast<Procedure*>(memberClass->AssignHelper(gen, true))
                       : memberClass->AssignMethod(false);
    // A structure without the assign flag leaves this null and is then copied as plain bytes.
    if (structure && (structure->Needs() & NeedsAssign)) assign = structure->AssignProc(gen, n > 1);
    // Plain members just lengthen the pending run. Members of 2, 1 and 4 bytes give a run of 7 and
    // thus one block copy instead of three separate copies.
    if (!memberClass && !allocated && !assign) {
        run += member->TotalSize();
        offset += member->TotalSize();
        return;
    }
    // The run has to be flushed first: the code below works on the current pointers, and they
    // reach this member only after the copy has advanced them over the run.
    if (run) {
        EmitCopyStep(gen, out, false, run, 1, true);
        run = 0;
    }
    if (allocated) {
        EmitCopyStep(gen, out, true, member->TotalSize(), n, !last);
    } else if (assign && assign->HasCode()) {
        // Destination and source are pushed as a pair, followed by the count for an array,
        // matching the parameter order set up in the constructor.
        out->EmitOpWord(PSHR_D, Frame(AssignDst));
        if (n > 1) out->EmitOpWord(PSHI_W, n);
        assign->MarkUsed();
        assign->EmitRef(out, CALL, 2);
        AddCall(assign);
        // The assignment has copied the member already, so the step has count 0 and just moves the
        // pointers on to the next one.
        if (!last) EmitCopyStep(gen, out, false, member->TotalSize(), 0, true);
    } else {
        // An object whose class has no assignment code is copied as bytes in a step of its own and
        // does not join a run.
        EmitCopyStep(gen, out, false, member->TotalSize(), 1, !last);
    }
    offset += member->TotalSize();
}

// A copy of size bytes from the source pointer to the destination pointer (count 0:
// none), or of strings; with advance both pointers move on by the size.
void ClassHelperProc::EmitCopyStep(CodeGen* gen, Code* out, bool stringMode, uint32_t size,
                                   uint32_t n, bool advance) {
    // Nothing to copy also means nothing to advance, so callers may pass an empty base part
    // without testing for it.
    if (size == 0) return;
    if (stringMode) {
        // One string is loaded from the source and stored through the destination pointer; for
        // other counts a runtime helper gets destination, source and count.
        if (n == 1) {
            out->EmitOpWord(PSHR_W, Frame(AssignSrc));
            out->EmitOpWord(POPIR_S, Frame(AssignDst));
        } else {
            out->EmitOpWord(PSHR_W, Frame(AssignDst));
            out->EmitOpWord(PSHR_W, Frame(AssignSrc));
            out->EmitOpWord(PSHI_W, n);
            Procedure* helper = GetTypeHelperProc(gen, HelperAssignAllocStrN);
            if (!helper) ThrowInternal("missing helper procedure");
            helper->EmitRef(out, CALL, 2);
            AddCall(helper);
        }
    } else if (n) {
        // Here the count just says that a copy is wanted, and size is the full number of bytes.
        // Sizes 1, 2 and 4 fit a single load and store; others, such as 3 or 7, use a block copy
        // with size, source and destination pushed in that order.
        switch (size) {
        case 1:
            out->EmitOpWord(PSHIR_B, Frame(AssignSrc));
            out->EmitOpWord(POPIR_B, Frame(AssignDst));
            break;
        case 2:
            out->EmitOpWord(PSHIR_W, Frame(AssignSrc));
            out->EmitOpWord(POPIR_W, Frame(AssignDst));
            break;
        case 4:
            out->EmitOpWord(PSHIR_D, Frame(AssignSrc));
            out->EmitOpWord(POPIR_D, Frame(AssignDst));
            break;
        default:
            out->EmitOpWord(PSHI_W, size);
            out->EmitOpWord(PSHR_W, Frame(AssignSrc));
            out->EmitOpWord(PSHR_W, Frame(AssignDst));
            out->EmitByte(BLKCOPY);
            break;
        }
    }
    if (!advance) return;
    // The size is the helper's argument. Because the pointers themselves move, later steps can use
    // the same frame offsets without adding a member offset.
    out->EmitOpWord(PSHI_W, size);
    Procedure* adjust = GetTypeHelperProc(gen, HelperCopyAdjustAddr);
    if (!adjust) ThrowInternal("missing helper procedure");
    adjust->EmitRef(out, CALL, 2);
    AddCall(adjust);
}
