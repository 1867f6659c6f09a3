// The helper procedures of structures: making them, the set-up, release and assignment
// of each member, and the loop of the array forms, as C text or TQVM code.
#include "compiler/model/structhelper.h"

#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/class.h"
#include "compiler/model/classhelper.h"
#include "compiler/model/method.h"
#include "compiler/model/structure.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "compiler/target/codegen.h"

namespace {

// Helper indexes this table and the structure's helpers array with the same kind value, so the
// order here must stay in step with StructHelperInit, StructHelperDelete and StructHelperAssign.
const char* const BaseNames[] = {"initStruct", "deleteStruct", "assignStruct"};

// Frame offsets of the parameters in TQVM code: the first pointer, the second pointer
// of an assignment, and the count of an array form.
const int32_t SinglePointer = -6;
// The destination lies directly below the source, so one double-word push at AssignDst puts both
// pointers on the stack as the arguments of an assignment routine.
const int32_t AssignDst = -8;
const int32_t AssignSrc = -6;
const int32_t ArrayCount = -6;
const int32_t ArrayPointer = -8;
// The count is the last parameter and takes -6, which moves the pair down by one word: destination
// at -10, source at -8. A double-word access here reaches both.
const int32_t ArrayAssignPointers = -10;

// Instruction operands are 16-bit words, so a negative offset is stored in two's complement: -6
// becomes 0xFFFA.
uint32_t Frame(int32_t offset) { return static_cast<uint32_t>(offset) & 0xFFFF; }

// A branch's displacement counts from the end of the 3-byte instruction.
uint32_t Displacement(uint32_t target, uint32_t branchAt) {
    // A forward branch at 4 to target 40 gives 40 - 7 = 33. A backward branch at 30 to target 0
    // gives -33, stored as 0xFFDF.
    return (target - (branchAt + 3)) & 0xFFFF;
}

bool IsAllocated(const AggregateMbr* member) { return member->StringKind() == DtypeStrKind42; }

// The structure type of a member that holds a structure (not its address).
Struct* StructOf(AggregateMbr* member) {
    // A member that holds an address is not treated as a nested structure, so no inner helper runs
    // on it and an assignment copies the address with the plain bytes.
    if (member->Flags() & VarByRef) return nullptr;
    return member->DataType() == DtypeStruct ? member->StructType() : nullptr;
}

// The class of an object member; none for a C++ class, whose objects the target's own
// compiler builds, destroys and assigns.
Class* ObjectClassOf(AggregateMbr* member) {
    // A member held by reference still yields its class here; EmitObjectOp and ObjectAssignMethod
    // test VarByRef themselves.
    if (member->DataType() != DtypeClass) return nullptr;
    auto* cls = dynamic_cast<Class*>(member->GetUserType(true));
    return cls && !cls->IsCpp() ? cls : nullptr;
}

// The method that assigns the objects of a class that needs one; other objects are
// copied as bytes.
Method* ObjectAssignMethod(AggregateMbr* member) {
    Class* cls = ObjectClassOf(member);
    // For a member held by reference the answer is null, so an assignment copies the reference and
    // leaves the object it refers to alone.
    if (!cls || (member->Flags() & VarByRef) || !(cls->ObjectNeeds() & NeedsAssign)) return nullptr;
    Method* method = cls->AssignMethod(false);
    return method && method->HasCode() ? method : nullptr;
}

}  // namespace

// ---- Making the helpers ----

StructHelperProc* Struct::InitProc(CodeGen* gen, bool arrayForm) {
    // With a null gen nothing is made: the call returns whatever is already stored for the kind.
    // The same holds for DeleteProc and AssignProc.
    return Helper(gen, StructHelperInit, arrayForm);
}

StructHelperProc* Struct::DeleteProc(CodeGen* gen, bool arrayForm) {
    return Helper(gen, StructHelperDelete, arrayForm);
}

StructHelperProc* Struct::AssignProc(CodeGen* gen, bool arrayForm) {
    return Helper(gen, StructHelperAssign, arrayForm);
}

// Builds the name in allocated text that passes to the caller; Helper holds it in an OwnedStr
// while the procedure is constructed.
char* Struct::HelperName(Block* scope, CodeGen* gen, const char* baseName, bool arrayForm) const {
    const bool vm = gen && gen->mode == CodeTypeVm;
    char* text = StrCat3(vm ? "$" : "", baseName, arrayForm ? "N" : "");
    // A nested structure is named after its class, with the length of the class name in front: a
    // five-letter name is introduced by "_5". Other structures use the name of the scope, or empty
    // text when there is no scope or it has no name.
    if (Symbol* owner = GetClass()) {
        char length[16];
        std::snprintf(length, sizeof length, "_%u",
                      static_cast<uint32_t>(std::strlen(owner->Name())));
        text = StrAppendFree(text, length, "");
        text = StrAppendFree(text, owner->Name(), "");
    } else {
        text = StrAppendFree(text, scope && scope->Name() ? scope->Name() : "", "_");
    }
    return StrAppendFree(text, Name(), "_");
}

// Both forms of a kind are made together, registered, and their bodies written.
StructHelperProc* Struct::Helper(CodeGen* gen, int32_t kind, bool arrayForm) {
    // Slot 0 holds the single form and slot 1 the array form of this kind.
    StructHelperProc** forms = helpers[kind];
    if (!forms[0] && gen) {
        Module* module = GetModule();
        Compiler* compiler = GetCompiler();
        // A private structure's helpers are the module's; the others, a class's nested
        // structures among them, are the program's: their names carry the class's, and
        // they are free procedures over a pointer to the structure (static members of a
        // class of the C++ kind), emitted and listed with the compiler's helpers as a
        // class's own helpers are in TQVM code.
        auto file = [&](StructHelperProc* helper) {
            helper->SetLine(line);
            // A private structure's helper goes to the module unless a C++ class owns it. When
            // there is no compiler to take the others, the result is false and the internal error
            // below is raised.
            const bool filed = IsPrivate() && module && !helper->CppOwner()
                                   ? module->AddSymbol(helper, true)
                                   : compiler && compiler->AddHelperProc(helper);
            if (!filed) ThrowInternal("failed to file a structure helper procedure");
        };
        OwnedStr singleName(HelperName(module, gen, BaseNames[kind], false));
        StructHelperProc* single = nullptr;
        switch (kind) {
        case StructHelperInit: single = new StructInitProc(singleName.get(), module, this); break;
        case StructHelperDelete:
            single = new StructDeleteProc(singleName.get(), module, this);
            break;
        default: single = new StructAssignProc(singleName.get(), module, this); break;
        }
        // The parameters must exist before the body is written, because the body code names them
        // and BeginCBody raises an internal error when the first one is missing.
        single->AddParameters(static_cast<StructHelperKind>(kind), this);
        file(single);
        // The slot is filled before the body is written, so a request for the single form made
        // meanwhile finds this procedure and does not start a second one.
        forms[0] = single;
        single->EmitCode(gen, nullptr);
        OwnedStr arrayName(HelperName(module, gen, BaseNames[kind], true));
        // Being handed the single helper is what makes this an array form: AddParameters then adds
        // the count, and EmitArrayBody has a procedure to call for each element.
        auto* array = new StructHelperProc(arrayName.get(), module, single);
        array->AddParameters(static_cast<StructHelperKind>(kind), this);
        file(array);
        forms[1] = array;
        array->EmitArrayBody(gen);
    }
    return forms[arrayForm ? 1 : 0];
}

// ---- StructHelperProc ----

StructHelperProc::StructHelperProc(const char* name, Module* module, Struct* structure)
    : HelperProc(name, DtypeSub, module, 0), structure(structure) {}

// The initialisers read the constructor's parameter, not the field of the same name, so the
// structure can be taken from it before the field is set. It must not be null.
StructHelperProc::StructHelperProc(const char* name, Module* module, StructHelperProc* single)
    : HelperProc(name, DtypeSub, module, 0), structure(single->Structure()), single(single) {}

// A result other than null changes how the helper appears in C: its name is qualified with the
// class, it gets no definition through EmitCDefinition, and WriteMemberDecl can declare it as a
// static member.
Class* StructHelperProc::CppOwner() const {
    auto* owner = structure ? dynamic_cast<Class*>(structure->GetClass()) : nullptr;
    return owner && owner->IsCpp() ? owner : nullptr;
}

// Calls and the definition's heading both get their name here, so they agree on the class
// qualifier.
void StructHelperProc::EmitCName(CodeGen* gen, Code* out, uint32_t flagBits) {
    if (Class* owner = CppOwner(); owner && out) {
        owner->EmitCName(gen, out, 0);
        out->Append("::");
    }
    Procedure::EmitCName(gen, out, flagBits);
}

// Returning false for a C++ owner leaves the declaration to WriteMemberDecl, because a static
// member has to be declared inside its class.
bool StructHelperProc::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flagBits) {
    return !CppOwner() && Procedure::EmitCDefinition(level, gen, out, flagBits);
}

void StructHelperProc::WriteMemberDecl(CodeGen* gen, Code* out, int32_t indent) {
    if (DroppedAsUnreferenced()) return;
    out->Indent(static_cast<uint32_t>(indent));
    out->Append("static ");
    EmitCType(gen, out);
    out->Append(" ");
    // The base version is called directly to leave out the class qualifier, which does not belong
    // on a declaration inside the class itself.
    Procedure::EmitCName(gen, out, 0);
    EmitParamList(gen, out, FirstParam(), 0);
    out->Append(";\n");
}

void StructHelperProc::AddParameters(StructHelperKind kind, Struct* type) {
    // The order of the calls fixes the frame layout that the TQVM code relies on: destination,
    // source, then count. Changing it means changing the frame offset constants as well.
    first = AddObjectParameter(kind == StructHelperAssign ? "dst" : "st", type, false, false);
    if (kind == StructHelperAssign) {
        second = AddObjectParameter("src", type, false, false);
        if (second) second->SetStateFlag(false);
    }
    // An array form is recognised by its single helper, so that field must be set before this
    // method runs. A single form gets no count.
    if (single) count = AddParameter("cnt", DtypeUInt, PassByVal, false, nullptr);
    LayoutParameters(true);
}

// An array form keeps its single helper in use.
void StructHelperProc::MarkUsed() {
    if (single) single->MarkUsed();
    HelperProc::MarkUsed();
}

// The array form's body calls the single helper, so the mark is taken back from both, mirroring
// MarkUsed.
void StructHelperProc::MarkUnused() {
    if (single) single->MarkUnused();
    HelperProc::MarkUnused();
}

uint32_t StructHelperProc::StructSize() const { return structure ? structure->DataSize() : 0; }

// An array form's body is written when it is made.
uint32_t StructHelperProc::EmitCode(CodeGen*, Code*) { return code.Size(); }

// Writes the heading and the opening brace; the caller must write the closing brace. A null
// required parameter is an internal error with the caller's message.
void StructHelperProc::BeginCBody(CodeGen* gen, Code* out, Parameter* required,
                                  const char* message) {
    if (!required) ThrowInternal(message);
    WritePrototype(gen, out, static_cast<int32_t>(CHeadDefinition));
    out->Append("\n{\n");
}

// Appends the finished body to the procedure's own code and records where it starts and how much
// was added. Setting generated makes later requests to write the body return without adding it
// again.
uint32_t StructHelperProc::Finish(CodeGen* gen, Code* body) {
    body->codeType = static_cast<CodeType>(gen->mode);
    code.codeType = body->codeType;
    codeStart = code.Size();
    AppendCode(body);
    codeSize = code.Size() - codeStart;
    generated = true;
    return code.Size();
}

// The loop over the elements: the count is tested before it is taken down, so that the
// single helper sees each of the elements the caller counted.
void StructHelperProc::EmitArrayBody(CodeGen* gen) {
    if (!single || generated) return;
    const bool assign = second != nullptr;
    Code body(static_cast<CodeType>(gen->mode));
    if (gen->mode != CodeTypeVm) {
        // A missing count is passed on as a missing pointer, so the one check in BeginCBody covers
        // both.
        BeginCBody(gen, &body, count && (!assign || second) ? first : nullptr,
                   "missing iterator parameters");
        gen->EmitIndent(1, &body);
        body.Append("while (");
        count->EmitCName(gen, &body, 0);
        // With a count of 3 the test sees 3, 2, 1 and 0, which gives three calls; a count of 0
        // gives none. The post-increments in the call hand over the current element and then step
        // by one whole structure.
        body.Append("--)\n");
        gen->EmitIndent(2, &body);
        single->EmitCName(gen, &body, 0);
        body.Append("(");
        first->EmitCName(gen, &body, 0);
        body.Append("++");
        if (assign) {
            body.Append(", ");
            second->EmitCName(gen, &body, 0);
            body.Append("++");
        }
        body.Append(");\n}\n");
        Finish(gen, &body);
        return;
    }
    const uint32_t loop = body.Size();
    body.EmitOpWord(PSHR_W, Frame(ArrayCount));
    body.EmitByte(CVTX_W);
    const uint32_t exit = body.Size();
    // The end of the loop is not known yet, so the displacement is written as 0 and filled in
    // after the closing branch.
    body.EmitOpWord(BRA_F, 0);
    body.EmitOpWord(PSHR_A, Frame(ArrayCount));
    body.EmitByte(DECI_W);
    if (assign) {
        // Both pointers move on in one double-word addition.
        body.EmitOpWord(PSHR_D, Frame(ArrayAssignPointers));
        // One copy of the pointers stays on the stack as the arguments of the single helper; the
        // other is advanced and stored back for the next round.
        body.EmitByte(DUP_D);
        body.EmitOpWord(PSHI_W, StructSize());
        // Pushing the size twice forms a double word with the size in each half: for 12 bytes it
        // is 0x000C000C, which adds 12 to the destination and to the source.
        body.EmitByte(DUP_W);
        body.EmitByte(ADD_D);
        body.EmitOpWord(POPR_D, Frame(ArrayAssignPointers));
    } else {
        body.EmitOpWord(PSHR_W, Frame(ArrayPointer));
        // The copy left underneath is the argument of the call; the one on top is advanced by the
        // structure size and stored back.
        body.EmitByte(DUP_W);
        body.EmitOpWord(PSHI_W, StructSize());
        body.EmitByte(ADD_W);
        body.EmitOpWord(POPR_W, Frame(ArrayPointer));
    }
    AddCall(single);
    single->EmitRef(&body, CALL, 2);
    // The size of the body is read before the branch is written, so it is the position of the
    // branch itself, as Displacement expects.
    body.EmitOpWord(BRA, Displacement(loop, body.Size()));
    // The operand starts one byte after the opcode, hence exit + 1. The target is the return that
    // follows.
    body.PutWord(exit + 1, Displacement(body.Size(), exit));
    // The operand is the size of the parameters in bytes: 4 for one pointer and the count, 6 for
    // two pointers and the count.
    body.EmitOpByte(RET_B, assign ? 6 : 4);
    Finish(gen, &body);
}

// ---- Members: set-up and release ----

void AggregateMbr::AccessText(CodeGen* gen, Code* out, bool address, Parameter* pointer) {
    // An array member already converts to a pointer to its first element, so it takes no
    // ampersand: "&st->name" for a single member, "st->names" for an array.
    if (address && !dimensionCount) out->Append("&");
    pointer->EmitCName(gen, out, 0);
    out->Append("->");
    EmitCName(gen, out, 0);
}

// Reads the pointer at SinglePointer, so it suits the single init and delete helpers, not the
// assign or array forms, whose first pointer lies elsewhere in the frame.
void AggregateMbr::EmitHelperAddress(Code* body, uint32_t offset) {
    body->EmitOpWord(PSHR_W, Frame(SinglePointer));
    body->EmitIncDec(static_cast<int32_t>(offset), TargetAddrType);
}

// A runtime helper of the string kind is called, and recorded as called.
void AggregateMbr::CallTypeHelper(CodeGen* gen, Procedure* helper, Code* body, int32_t key) {
    Procedure* routine = GetTypeHelperProc(gen, key);
    if (!routine) ThrowInternal("missing helper procedure");
    helper->AddCall(routine);
    routine->EmitRef(body, CALL, 2);
}

// An in-place string's element size holds its length and type bytes besides its characters.
void AggregateMbr::EmitCStrInit(CodeGen* gen, Code* body, const char* address) {
    const uint32_t n = ElementCount();
    // A total of 66 bytes for 3 elements gives 22 bytes each, of which 20 are characters. The
    // single forms below pass 20, the array form passes 22. A count of 0 takes the whole size and
    // avoids a division by zero.
    const uint32_t s = n ? TotalSize() / n : TotalSize();
    gen->EmitIndent(1, body);
    switch (stringKind) {
    case DtypeStrKind42:
        if (n == 1)
            body->Printf("vdStrInit(%s, VD_AN_STR);\n", address);
        else
            body->Printf("vdStrInitN(%s, VD_AN_STR, sizeof(vdString_t), %u);\n", address, n);
        return;
    case DtypeStrFixed:
        // Arrays of fixed-length strings have no form in this C code, so meeting one is an
        // internal error.
        if (n != 1) ThrowInternal("unexpected structure element type");
        body->Printf("vdStrInitFixed((vdString_t *)%s, %u);\n", address, s - 2);
        return;
    default:
        if (n == 1)
            body->Printf("vdStrInit((vdString_t *)%s, VD_BX_STR_N(%u));\n", address, s - 2);
        else
            body->Printf("vdStrInitN((vdString_t *)%s, VD_BX_STR, %i, %u);\n", address,
                         static_cast<int32_t>(s), n);
    }
}

void AggregateMbr::EmitVmStrInit(CodeGen* gen, Procedure* helper, Code* body) {
    const uint32_t n = ElementCount();
    // The member's address is already on the stack. An allocated string needs no size, since its
    // descriptor does not vary with a length; the in-place kinds push their element size, and
    // arrays then push their count.
    if (stringKind != DtypeStrKind42) body->EmitOpWord(PSHI_W, n ? TotalSize() / n : TotalSize());
    if (n > 1) body->EmitOpWord(PSHI_W, n);
    int32_t key = HelperInitBoundedStr;
    if (stringKind == DtypeStrKind42) key = HelperInitAllocStr;
    if (stringKind == DtypeStrFixed) key = HelperInitFixedStr;
    // Each array routine's key must directly follow the key of its single form, because the array
    // form is chosen by adding 1.
    CallTypeHelper(gen, helper, body, n > 1 ? key + 1 : key);
}

StructHelperProc* AggregateMbr::EmitInit(CodeGen* gen, Procedure* helper, Code* body,
                                         uint32_t offset, Parameter* pointer, bool wantHelper) {
    return EmitMemberOp(gen, helper, body, offset, pointer, wantHelper, false);
}

StructHelperProc* AggregateMbr::EmitDelete(CodeGen* gen, Procedure* helper, Code* body,
                                           uint32_t offset, Parameter* pointer, bool wantHelper) {
    // A member held by reference is left alone when the structure is released.
    if (flags & VarByRef) return nullptr;
    return EmitMemberOp(gen, helper, body, offset, pointer, wantHelper, true);
}

// Calls a class procedure on an object member: directly for one object, through an iterator for an
// array, which also needs the count and the size of one element. The procedure is marked used and
// recorded as called in both targets.
void AggregateMbr::EmitCallOnMember(CodeGen* gen, Procedure* caller, Code* body, uint32_t offset,
                                    Parameter* pointer, Procedure* procedure) {
    const uint32_t n = ElementCount();
    const uint32_t size = n ? TotalSize() / n : TotalSize();
    procedure->MarkUsed();
    caller->AddCall(procedure);
    if (WritesC(gen)) {
        body->Indent(1);
        if (n > 1) {
            body->Append("vdObjIterator(");
            AccessText(gen, body, false, pointer);
            body->Append(", (vdObjIteratorFunc_t)");
            procedure->EmitCName(gen, body, 0);
            body->Printf(", %u, %u);\n", n, size);
            return;
        }
        procedure->EmitCName(gen, body, 0);
        body->Append("(");
        AccessText(gen, body, true, pointer);
        body->Append(");\n");
        return;
    }
    EmitHelperAddress(body, offset);
    if (n < 2)
        procedure->EmitRef(body, CALL, 2);
    else
        Class::EmitIteratorCall(body, caller, procedure, n, size);
}

void AggregateMbr::EmitNullReference(CodeGen* gen, Code* body, uint32_t offset,
                                     Parameter* pointer) {
    if (WritesC(gen)) {
        body->Indent(1);
        AccessText(gen, body, false, pointer);
        body->Append(" = 0;\n");
        return;
    }
    // The zero is pushed before the address because the store that follows works through the
    // address on top of the stack.
    body->EmitOpWord(PSHI_W, 0);
    EmitHelperAddress(body, offset);
    body->EmitByte(POPIS_W);
}

void AggregateMbr::EmitObjectOp(CodeGen* gen, Procedure* helper, Code* body, uint32_t offset,
                                Parameter* pointer, bool release) {
    Class* cls = ObjectClassOf(this);
    if (!cls) return;
    if (flags & VarByRef) {
        if (!release) EmitNullReference(gen, body, offset, pointer);
        return;
    }
    auto call = [&](Procedure* procedure) {
        // A class may lack the procedure, or have one with no code; in either case no call is
        // written.
        if (procedure && procedure->HasCode())
            EmitCallOnMember(gen, helper, body, offset, pointer, procedure);
    };
    const uint32_t needs = cls->ObjectNeeds();
    if (release) {
        if (needs & NeedsCleanup) call(cls->Destructor(false));
        return;
    }
    // This helper is called before the default constructor, so the constructor runs on an object
    // whose table is already set up.
    call(cls->GetHelper(gen, HelperVtblInit));
    if (needs & NeedsInit) call(cls->DefaultConstructor(false));
}

// The member's address, then the inner structure's helper, or the string's set-up or
// release; an object member is built or destroyed by its class.
StructHelperProc* AggregateMbr::EmitMemberOp(CodeGen* gen, Procedure* helper, Code* body,
                                             uint32_t offset, Parameter* pointer, bool wantHelper,
                                             bool release) {
    if (ObjectClassOf(this)) {
        EmitObjectOp(gen, helper, body, offset, pointer, release);
        return nullptr;
    }
    Struct* inner = StructOf(this);
    const uint32_t n = ElementCount();
    // With wantHelper the caller gets the inner structure's procedure, in array form for more than
    // one element, and nothing is written to the body.
    if (inner && wantHelper)
        return release ? inner->DeleteProc(gen, n > 1) : inner->InitProc(gen, n > 1);
    // The two targets deliver the address differently: C collects it as text to be placed inside
    // the call, while TQVM code pushes it at once, ahead of whatever operands the string or
    // structure code adds.
    const bool c = gen->mode != CodeTypeVm;
    Code address(CodeTypeC);
    if (c)
        AccessText(gen, &address, true, pointer);
    else
        EmitHelperAddress(body, offset);
    const char* text = address.Terminate(0);
    if (inner) {
        if (c) gen->EmitIndent(1, body);
        helper->AddCall(release ? EmitStructDeleteCall(gen, body, text, false)
                                : EmitStructInitCall(gen, body, text, false));
        // The call is written as an expression without its end, so the statement is closed here.
        if (c) body->Append(";\n");
    } else if (!release) {
        if (c)
            EmitCStrInit(gen, body, text);
        else
            EmitVmStrInit(gen, helper, body);
    } else if (c) {
        gen->EmitIndent(1, body);
        if (n > 1)
            body->Printf("vdStrFreeN(%s, %u);\n", text, n);
        else
            body->Printf("vdStrFree(%s);\n", text);
    } else {
        // An array's count goes on top of the address pushed earlier, then the array release
        // routine is called; a single string needs the address alone.
        if (n > 1) body->EmitOpWord(PSHI_W, n);
        CallTypeHelper(gen, helper, body, n > 1 ? HelperFreeAllocStrN : HelperFreeAllocStr);
    }
    return nullptr;
}

// ---- initStruct and deleteStruct ----

uint32_t StructInitProc::EmitCode(CodeGen* gen, Code*) { return EmitMemberWalk(gen, false); }

uint32_t StructDeleteProc::EmitCode(CodeGen* gen, Code*) { return EmitMemberWalk(gen, true); }

// The members that need set-up (strings, structures that need it, objects), or release
// (allocated strings, structures that need it, objects), in table order.
uint32_t StructHelperProc::EmitMemberWalk(CodeGen* gen, bool release) {
    if (generated || !gen) return code.Size();
    Code body(static_cast<CodeType>(gen->mode));
    const bool c = gen->mode != CodeTypeVm;
    if (c) BeginCBody(gen, &body, first, "missing init function parameter");
    for (Symbol* s = structure->MemberSymTab()->Head(); s; s = s->NextInTable()) {
        auto* member = static_cast<AggregateMbr*>(s);
        Struct* inner = StructOf(member);
        const uint32_t need = release ? NeedsCleanup : NeedsInit;
        // In-place strings keep their characters inside the structure and have nothing to give
        // back, so a release looks at allocated strings alone, while a set-up takes strings of
        // each kind.
        const bool string = release ? IsAllocated(member) : member->StringKind() != 0;
        if (string || (inner && (inner->Needs() & need)) || ObjectClassOf(member))
            member->EmitMemberOp(gen, this, &body, member->Offset(), first, false, release);
    }
    if (c)
        body.Append("}\n");
    else
        body.EmitOpByte(RET_B, 2);
    return Finish(gen, &body);
}

// ---- assignStruct ----

void StructAssignProc::MemberText(CodeGen* gen, Code* out, Parameter* parameter,
                                  AggregateMbr* member, bool address) {
    member->AccessText(gen, out, address, parameter);
}

void StructAssignProc::EmitCScalarAssign(CodeGen* gen, Code* body, AggregateMbr* member) {
    gen->EmitIndent(1, body);
    MemberText(gen, body, first, member, false);
    body->Append(" = ");
    MemberText(gen, body, second, member, false);
    body->Append(";\n");
}

// Both structures addressed as bytes.
void StructAssignProc::EmitCRunCopy(CodeGen* gen, Code* body, uint32_t offset, uint32_t length) {
    Code dstText(CodeTypeC);
    Code srcText(CodeTypeC);
    dstText.Printf("(%s *)", "uint8_t");
    first->EmitCName(gen, &dstText, 0);
    srcText.Printf("(%s *)", "uint8_t");
    second->EmitCName(gen, &srcText, 0);
    const char* d = dstText.Terminate(0);
    const char* s = srcText.Terminate(0);
    auto word = [&](const char* type, uint32_t at) {
        gen->EmitIndent(1, body);
        body->Printf("*(%s *)(%s + %u) = *(%s *)(%s + %u);\n", type, d, at, type, s, at);
    };
    switch (length) {
    case 1:
    case 3:
        gen->EmitIndent(1, body);
        body->Printf("*(%s + %u) = *(%s + %u);\n", d, offset, s, offset);
        // Three bytes are copied as one byte and one word: at offset 4, the byte at 4 and then the
        // word at 5.
        if (length == 3) word("uint16_t", offset + 1);
        return;
    case 2: word("uint16_t", offset); return;
    case 4: word("uint32_t", offset); return;
    default:
        gen->EmitIndent(1, body);
        body->Printf("vdMemCopy(%s + %u, %s + %u, %u);\n", d, offset, s, offset, length);
    }
}

// The copy code that follows reads through the frame pointers without adding an offset, so the
// length passed here must be exactly what was just handled, or later members are copied from the
// wrong place.
void StructAssignProc::AdvancePointers(CodeGen* gen, Code* body, uint32_t length) {
    body->EmitOpWord(PSHI_W, length);
    Procedure* adjust = GetTypeHelperProc(gen, HelperCopyAdjustAddr);
    if (!adjust) ThrowInternal("missing helper procedure");
    AddCall(adjust);
    adjust->EmitRef(body, CALL, 2);
}

void StructAssignProc::EmitVmCopy(Code* body, uint32_t length) {
    switch (length) {
    case 1:
        body->EmitOpWord(PSHIR_B, Frame(AssignSrc));
        body->EmitOpWord(POPIR_B, Frame(AssignDst));
        return;
    case 2:
        body->EmitOpWord(PSHIR_W, Frame(AssignSrc));
        body->EmitOpWord(POPIR_W, Frame(AssignDst));
        return;
    case 4:
        body->EmitOpWord(PSHIR_D, Frame(AssignSrc));
        body->EmitOpWord(POPIR_D, Frame(AssignDst));
        return;
    // Lengths with no matching load and store, 3 among them, go through a block copy that takes
    // the length, the source and the destination in that order.
    default:
        body->EmitOpWord(PSHI_W, length);
        body->EmitOpWord(PSHR_W, Frame(AssignSrc));
        body->EmitOpWord(PSHR_W, Frame(AssignDst));
        body->EmitByte(BLKCOPY);
    }
}

// A run of plain members: one assignment of a lone scalar, else a byte copy; in TQVM the
// pointers then move on unless nothing follows.
void StructAssignProc::CopyRun(CodeGen* gen, Code* body, Run& run, bool last) {
    // An empty run arises when two members with their own assignment are adjacent, or when such a
    // member ends the structure.
    if (!run.bytes) return;
    if (gen->mode != CodeTypeVm) {
        if (run.members == 1 && run.only)
            EmitCScalarAssign(gen, body, run.only);
        else
            EmitCRunCopy(gen, body, run.start, run.bytes);
    } else {
        EmitVmCopy(body, run.bytes);
        if (!last) AdvancePointers(gen, body, run.bytes);
    }
}

void StructAssignProc::EmitCStrAssign(CodeGen* gen, Code* body, AggregateMbr* member) {
    Code dstText(CodeTypeC);
    Code srcText(CodeTypeC);
    MemberText(gen, &dstText, first, member, true);
    MemberText(gen, &srcText, second, member, true);
    gen->EmitIndent(1, body);
    const uint32_t n = member->ElementCount();
    // The array routine takes both addresses and the count; the single routine takes its source as
    // a string descriptor, so that address is wrapped in vdStrDesc.
    if (n > 1)
        body->Printf("vdStrCopyN(%s, %s, %u);\n", dstText.Terminate(0), srcText.Terminate(0), n);
    else
        body->Printf("vdStrCopy(%s, vdStrDesc(%s));\n", dstText.Terminate(0), srcText.Terminate(0));
}

void StructAssignProc::AssignMember(CodeGen* gen, Code* body, AggregateMbr* member, bool last) {
    const bool c = gen->mode != CodeTypeVm;
    const uint32_t n = member->ElementCount();
    if (StructOf(member)) {
        if (c) {
            Code arguments(CodeTypeC);
            MemberText(gen, &arguments, first, member, true);
            arguments.Append(", ");
            MemberText(gen, &arguments, second, member, true);
            gen->EmitIndent(1, body);
            AddCall(member->EmitStructAssignCall(gen, body, arguments.Terminate(0), false));
            body->Append(";\n");
        } else {
            // Pushes the destination and source pointers together; earlier steps have already
            // moved them to this member.
            body->EmitOpWord(PSHR_D, Frame(AssignDst));
            AddCall(member->EmitStructAssignCall(gen, body, nullptr, false));
            if (!last) AdvancePointers(gen, body, member->TotalSize());
        }
        return;
    }
    if (Method* method = ObjectAssignMethod(member)) {
        AssignObjectMember(gen, body, member, method, last);
        return;
    }
    if (c) {
        EmitCStrAssign(gen, body, member);
        return;
    }
    if (n > 1) {
        body->EmitOpWord(PSHR_D, Frame(AssignDst));
        body->EmitOpWord(PSHI_W, n);
        Procedure* routine = GetTypeHelperProc(gen, HelperAssignAllocStrN);
        if (!routine) ThrowInternal("missing helper procedure");
        AddCall(routine);
        routine->EmitRef(body, CALL, 2);
    } else {
        body->EmitOpWord(PSHR_W, Frame(AssignSrc));
        body->EmitOpWord(POPIR_S, Frame(AssignDst));
    }
    // Each descriptor takes an address and 2 more bytes. With a 2-byte address, 3 elements move
    // the pointers on by 12.
    if (!last) AdvancePointers(gen, body, n * (DataTypeSize(TargetAddrType) + 2));
}

// An object member is assigned by its class's method: in C element by element, in TQVM
// code through the class's array form for more than one element.
void StructAssignProc::AssignObjectMember(CodeGen* gen, Code* body, AggregateMbr* member,
                                          Method* method, bool last) {
    Class* cls = method->OwnerClass();
    const uint32_t n = member->ElementCount();
    AddCall(method);
    if (gen->mode == CodeTypeVm) {
        Code pair(CodeTypeVm);
        Code none(CodeTypeVm);
        // Both addresses travel in the destination's code as one double word, so the source's code
        // is left empty.
        pair.EmitOpWord(PSHR_D, Frame(AssignDst));
        cls->EmitAssign(gen, body, &pair, &none, 0, n);
        if (n > 1) AddCall(cls->AssignHelper(gen, true));
        if (!last) AdvancePointers(gen, body, member->TotalSize());
        return;
    }
    // The source structure is read-only here; the method takes a plain pointer.
    Code dstText(CodeTypeC);
    Code srcText(CodeTypeC);
    MemberText(gen, &dstText, first, member, false);
    // The cast applies to the address of the member, or of its element once an index is appended,
    // because the selection and the index bind tighter than the ampersand: "*(C *)&src->m[i]".
    srcText.Append("*(");
    cls->EmitCName(gen, &srcText, 0);
    srcText.Append(" *)&");
    MemberText(gen, &srcText, second, member, false);
    uint32_t depth = 1;
    if (n > 1) {
        // Tells EmitCode that the finished body needs a declaration of i.
        loopIndex = true;
        gen->EmitIndent(1, body);
        body->Printf("for (i = 0; i < %u; i++)\n", n);
        dstText.Append("[i]");
        srcText.Append("[i]");
        depth = 2;
    }
    gen->EmitIndent(depth, body);
    cls->EmitAssign(gen, body, &dstText, &srcText, 0, 1);
}

uint32_t StructAssignProc::EmitCode(CodeGen* gen, Code*) {
    if (generated || !gen) return code.Size();
    Code body(static_cast<CodeType>(gen->mode));
    const bool c = gen->mode != CodeTypeVm;
    if (c) BeginCBody(gen, &body, first, "missing assign function parameter");
    // Remembers the place after the opening brace, since the need for a loop index is known only
    // once the members have been walked.
    const uint32_t bodyStart = body.Size();
    // Plain members gather into runs that end at the next member that needs its own
    // assignment, or at the end of the structure.
    Run run;
    for (Symbol* s = structure->MemberSymTab()->Head(); s; s = s->NextInTable()) {
        // The runs are worked out from offsets by unsigned subtraction, so the table must list the
        // members in ascending offset order.
        auto* member = static_cast<AggregateMbr*>(s);
        const bool special = IsAllocated(member) || ObjectAssignMethod(member) ||
                             (StructOf(member) && member->HasTypeAttr(AttrStrKind42 | AttrClass));
        if (!special) {
            // A second member resets this to null, as does an array, so it survives just for a run
            // of one single-element member, which C can then assign by name.
            run.only = run.members == 0 && member->ElementCount() == 1 ? member : nullptr;
            run.members++;
            continue;
        }
        // The run reaches up to this member's offset and so includes padding. With a 4-byte number
        // at 0, a 4-byte string at 4 and a word at 8 in a 10-byte structure, the first run is 4
        // bytes, the string is assigned, and the last run is 10 - 8 = 2 bytes.
        run.bytes = member->Offset() - run.start;
        CopyRun(gen, &body, run, false);
        const uint32_t end = member->Offset() + member->TotalSize();
        // When this member reaches the end of the structure nothing follows it, and the TQVM code
        // can leave the pointers where they are.
        AssignMember(gen, &body, member, end >= StructSize());
        run = Run{end, 0, 0, nullptr};
    }
    run.bytes = StructSize() - run.start;
    CopyRun(gen, &body, run, true);
    // The declaration is inserted ahead of the statements already written, and one index serves
    // all the loops in the body.
    if (c && loopIndex) body.InsertText("unsigned i;\n\n", bodyStart, 1);
    if (c)
        body.Append("}\n");
    else
        body.EmitOpByte(RET_B, 4);
    return Finish(gen, &body);
}
