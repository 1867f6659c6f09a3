// Construction, destruction and assignment of objects: the helper procedures a class
// owns, the constructor and destructor calls of variables (an iterator call for arrays),
// object assignment, and the code generation and storage passes of a class.
#include "compiler/model/class.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/classhelper.h"
#include "compiler/model/classmember.h"
#include "compiler/model/method.h"
#include "compiler/model/structref.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/helperproc.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"

namespace {

// Indexed by helper kind, so the order here must match the kind constants. The leading underscore
// matters too: HelperName skips it by advancing the pointer one character for C++ classes.
const char* const HelperNames[ClassHelperKinds] = {
    "_vtblInit", "_init", "_initN", "_delete", "_deleteN", "_assign", "_assignN",
};

// A member of a structure variable is named through its host: "vv_h.vm_p", or "->"
// behind a host reached through its address.
void WriteMemberPath(CodeGen* gen, Code* out, Variable* variable) {
    // The kind is checked before the static_cast, so host is null for anything but a structure
    // reference, and that ends the recursion. For a member c of b of a, the calls go down to a
    // first, and the text comes out as "a.b.c".
    auto* member =
        variable->Kind() == SymStructRef ? static_cast<AggregateRef*>(variable) : nullptr;
    Variable* host = member ? member->HostVariable() : nullptr;
    if (!host) {
        variable->EmitCName(gen, out, 0);
        return;
    }
    WriteMemberPath(gen, out, host);
    // This looks only at the direct host, so each link of a longer path chooses its own separator.
    const bool pointer =
        (host->Flags() & VarByRef) || (host->Kind() == SymParameter && host->IsIndirect());
    out->Append(pointer ? "->" : ".");
    variable->EmitCName(gen, out, 0);
}

// The object's address (or that of its element) in C text.
void WriteAddress(CodeGen* gen, Code* out, Variable* variable, uint32_t element) {
    // An array member already decays to the address of its first element in C, so only a member
    // without dimensions takes the "&".
    if (variable->Kind() == SymStructRef) {
        if (!variable->DimensionCount()) out->Append("&");
        WriteMemberPath(gen, out, variable);
    } else {
        variable->Emit(gen, out, true);
    }
    // The offset counts elements, because C pointer arithmetic scales it. PushAddress below takes
    // bytes instead, so callers must convert for one and not for the other.
    if (element) out->Printf(" + %u", element);
}

// The object's address (or that of its element), pushed.
void PushAddress(CodeGen* gen, Code* out, Variable* variable, uint32_t offset) {
    variable->EmitVmAddress(gen, DtypeRef, out, nullptr, offset);
}

// Size of one element in bytes: 3 elements in 24 bytes give 8. An element count of zero returns
// the whole size, which also avoids a division by zero.
uint32_t ElementSizeOf(const Variable* variable) {
    const uint32_t n = variable->ElementCount();
    return n ? variable->TotalSize() / n : variable->TotalSize();
}

// The arguments of a call after the object, each after ", ".
void WriteArgs(CodeGen* gen, Code* out, Procedure* callee, ExprList* args) {
    if (!args || !args->Count()) return;
    ValList strTemps;
    callee->EmitCallArgs(gen, DtypeSub, args, out, &strTemps, true);
}

// The arguments pushed, the call, and the clean-up after it.
void EmitVmCall(CodeGen* gen, Code* out, Procedure* callee, ExprList* args) {
    // The caller must have pushed the object's address already. The list filled while the
    // arguments are emitted has to reach EmitAfterCall unchanged, so both calls share this one
    // local.
    ValList strTemps;
    if (args) callee->EmitCallArgs(gen, DtypeSub, args, out, &strTemps, true);
    callee->EmitRef(out, CALL, 2);
    EmitAfterCall(gen, DtypeSub, args, out, &strTemps, true);
}

}  // namespace

// ---- Helpers ----

char* Class::HelperName(CodeGen* gen, int32_t kind) const {
    // The kind is not range-checked here; GetHelper does that before it asks for a name. The
    // result is a fresh copy that the caller owns.
    const char* base = HelperNames[kind];
    if (gen && gen->mode != CodeTypeVm) return StrDupN(IsCpp() ? base + 1 : base);
    // VM names carry the block and the class, so equal helpers of different classes stay apart:
    // class Foo in block main gives "$main_Foo_init". A null gen gets this form as well.
    std::string name =
        std::string("$") + (block && block->Name() ? block->Name() : "") + "_" + Name() + base;
    return StrDupN(name.c_str());
}

// Made on the first request; its code is generated at once.
ClassHelperProc* Class::GetHelper(CodeGen* gen, int32_t kind) {
    if (kind < 0 || kind >= ClassHelperKinds) return nullptr;
    // Without a generator this is a pure lookup: it returns the existing helper or null and
    // creates nothing.
    if (helperProcs[kind] || !gen) return helperProcs[kind];
    const bool c = gen->mode != CodeTypeVm;
    // C output has no separate array or assignment helpers. InitHelper and DeleteHelper avoid the
    // null by asking for the single-object kind in that mode.
    if (c && (kind == HelperInitN || kind == HelperDeleteN || kind == HelperAssign ||
              kind == HelperAssignN))
        return nullptr;
    Compiler* compiler = GetCompiler();
    Module* system = GetSystemModule();
    OwnedStr name(HelperName(gen, kind));
    auto* helper = new ClassHelperProc(name.get(), system, this, kind);
    helper->SetLine(line);
    // The two init helpers are private whatever the class is; the other kinds become private only
    // with a private class that is not C++.
    if (kind == HelperInit || kind == HelperInitN || (IsPrivate() && !IsCpp()))
        helper->SetFlagBits(SymPrivate, SymAccessMask);
    // The slot is filled before EmitCode runs below, so a request for the same kind during
    // generation finds this helper instead of making a second one.
    helperProcs[kind] = helper;
    // A VM helper is handed to the compiler, and its bit in filedHelpers records that: kind 3 sets
    // the value 8. Other helpers go into extraHelpers, which GenerateCode walks at its end.
    if (!c && compiler) {
        if (!compiler->AddHelperProc(helper))
            ThrowInternal("failed to file a class helper procedure");
        filedHelpers |= 1u << kind;
    } else {
        extraHelpers.Add(helper, true);
    }
    helper->EmitCode(gen, nullptr);
    return helper;
}

ClassHelperProc* Class::InitHelper(CodeGen* gen, bool arrayForm) {
    return GetHelper(gen, arrayForm && gen && gen->mode == CodeTypeVm ? HelperInitN : HelperInit);
}

ClassHelperProc* Class::DeleteHelper(CodeGen* gen, bool arrayForm) {
    return GetHelper(gen,
                     arrayForm && gen && gen->mode == CodeTypeVm ? HelperDeleteN : HelperDelete);
}

ClassHelperProc* Class::AssignHelper(CodeGen* gen, bool arrayForm) {
    if (!gen || gen->mode != CodeTypeVm) return nullptr;
    // Set before the helper is requested, because GetHelper generates the code at once.
    assignmentUsed = true;
    return GetHelper(gen, arrayForm ? HelperAssignN : HelperAssign);
}

// The need is inherited: a class with no flag of its own still answers true when some class up its
// base chain has the flag.
bool Class::NeedsHelper(int32_t kind) const {
    const uint32_t mask = kind == HelperDelete   ? NeedsCleanup
                          : kind == HelperAssign ? NeedsAssign
                                                 : NeedsInit;
    return (needs & mask) || (base && base->NeedsHelper(kind));
}

// The object's address must be on the stack before this is called. The procedure reference and
// then one long with the size in the upper half and the count in the lower follow it: size 24 and
// count 10 make 0x0018000A. Both values have to fit in 16 bits, or the count would run into the
// size.
void Class::EmitIteratorCall(Code* code, Procedure* caller, Procedure* procedure, uint32_t count,
                             uint32_t size) {
    procedure->EmitRef(code, PSHI_W, 2);
    code->EmitPushLong(size << 16 | count);
    // A module's objects are built by the start-up code, which has no caller: the method's
    // block still leads the routine to the system module it is generated in.
    SysFunc* iterator =
        SysFunc::Get("$objectIterator", caller ? caller->GetBlock() : procedure->GetBlock());
    if (!iterator) ThrowInternal("missing system routine \"$objectIterator\"");
    iterator->MarkUsed();
    // The procedure is reached only through the iterator, so no direct call shows it. It is
    // therefore recorded on the iterator, marked used, and added to the caller's calls by hand.
    iterator->AddIteratedMethod(procedure);
    iterator->EmitRef(code, CALL, 2);
    procedure->MarkUsed();
    if (caller) {
        caller->AddCall(iterator);
        caller->AddCall(procedure);
    }
}

// ---- Construction ----

void Class::EmitConstruct(CodeGen* gen, Code* code, Variable* variable, uint32_t first) {
    // Elements before first are left alone, for instance those that already have their own
    // constructor call. With 5 elements and first 2, the remaining 3 are built by the iterator.
    // Nothing is emitted when the default constructor is absent or has no code.
    Method* constructor = DefaultConstructor(false);
    if (!constructor || !constructor->HasCode() || !variable) return;
    if (!variable->DimensionCount()) {
        EmitConstructorCall(gen, code, variable, constructor, nullptr, 0);
        return;
    }
    const uint32_t count = variable->ElementCount();
    // Besides ending the work early, this keeps the unsigned subtraction below from wrapping.
    if (first >= count) return;
    const uint32_t remaining = count - first;
    if (remaining == 1) {
        EmitConstructorCall(gen, code, variable, constructor, nullptr, first);
        return;
    }
    const uint32_t size = ElementSizeOf(variable);
    constructor->MarkUsed();
    if (WritesC(gen)) {
        code->Indent(static_cast<uint32_t>(variable->ScopeDepth() + 1));
        code->Append("vdObjIterator(");
        WriteAddress(gen, code, variable, first);
        code->Append(", (vdObjIteratorFunc_t)");
        constructor->EmitCName(gen, code, 0);
        code->Printf(", %u, %u);\n", remaining, size);
        return;
    }
    // The start is a byte offset here: first 2 with elements of 12 bytes gives 24. The C branch
    // above passes the plain index.
    PushAddress(gen, code, variable, first * size);
    EmitIteratorCall(code, variable->GetBlock() ? variable->GetBlock()->GetProcedure() : nullptr,
                     constructor, remaining, size);
}

// The object's address goes first and the written arguments follow it, in both outputs. For a
// variable without dimensions the element is 0.
void Class::EmitConstructorCall(CodeGen* gen, Code* code, Variable* object, Method* constructor,
                                ExprList* args, uint32_t element) {
    if (!constructor || !object) return;
    constructor->MarkUsed();
    if (WritesC(gen)) {
        code->Indent(static_cast<uint32_t>(object->ScopeDepth() + 1));
        constructor->EmitCName(gen, code, 0);
        code->Append("(");
        WriteAddress(gen, code, object, element);
        WriteArgs(gen, code, constructor, args);
        code->Append(");\n");
        return;
    }
    PushAddress(gen, code, object, element * ElementSizeOf(object));
    EmitVmCall(gen, code, constructor, args);
}

void Class::EmitConstructorCallOn(CodeGen* gen, Code* code, Code* address, Method* constructor,
                                  ExprList* args, uint32_t indent, bool enabled) {
    // A constructor without code drops the whole call, so its arguments are not emitted either.
    // EmitConstructorCall makes no such test.
    if (!enabled || !constructor || !constructor->HasCode()) return;
    constructor->MarkUsed();
    if (WritesC(gen)) {
        // An indent of 0 asks for a bare call expression: neither indentation nor the closing
        // semicolon and newline is written, so the caller can embed it in a larger expression.
        if (indent) code->Indent(indent);
        constructor->EmitCName(gen, code, 0);
        code->Append("(");
        code->AppendCode(address, 0);
        WriteArgs(gen, code, constructor, args);
        code->Append(")");
        if (indent) code->Append(";\n");
        return;
    }
    code->AppendCode(address, 0);
    EmitVmCall(gen, code, constructor, args);
}

// ---- Destruction ----

void Class::EmitDestroyVariable(CodeGen* gen, Code* code, Variable* variable) {
    if (!variable || (!variable->IsReferenced() && !variable->IsKept())) return;
    // The target compiler destroys the objects of its own classes.
    if (IsCpp() && WritesC(gen)) return;
    // The address is built in its own buffer because EmitDestroy places it differently: inside the
    // parentheses in C, and ahead of the call in VM code.
    Code address(code->codeType);
    if (WritesC(gen))
        WriteAddress(gen, &address, variable, 0);
    else
        PushAddress(gen, &address, variable, 0);
    const uint32_t count = variable->DimensionCount() ? variable->ElementCount() : 1;
    EmitDestroy(gen, code, &address, static_cast<uint32_t>(variable->ScopeDepth() + 1), count);
}

// Arrays are destroyed from the last object to the first.
void Class::EmitDestroy(CodeGen* gen, Code* code, Code* address, uint32_t indent, uint32_t count) {
    if (count == 0) return;
    // A class whose destructor is missing or has no code gets no call at all, and the prepared
    // address is then dropped unused.
    Method* method = Destructor(false);
    if (!method || !method->HasCode()) return;
    method->MarkUsed();
    if (WritesC(gen)) {
        // As with EmitConstructorCallOn, an indent of 0 leaves a bare expression without a
        // semicolon.
        if (indent) code->Indent(indent);
        if (count < 2) {
            method->EmitCName(gen, code, 0);
            code->Append("(");
            code->AppendCode(address, 0);
            code->Append(")");
        } else {
            code->Append("vdRevObjIterator(");
            code->AppendCode(address, 0);
            code->Append(", (vdObjIteratorFunc_t)");
            method->EmitCName(gen, code, 0);
            code->Printf(", %u, %u)", count, DataSize());
        }
        if (indent) code->Append(";\n");
        return;
    }
    code->AppendCode(address, 0);
    if (count < 2) {
        method->EmitRef(code, CALL, 2);
        return;
    }
    method->EmitRef(code, PSHI_W, 2);
    // Same packing as in EmitIteratorCall, size above count, with the same 16-bit limits. The size
    // comes from the class itself, since only an address is known here and not the variable.
    code->EmitPushLong(DataSize() << 16 | count);
    Procedure* reverse = GetTypeHelperProc(gen, HelperRevObjIterator);
    if (!reverse) ThrowInternal("missing helper procedure");
    if (SysFunc* iterator = SysFunc::Get("$objectIterator", block))
        iterator->AddIteratedMethod(method);
    reverse->EmitRef(code, CALL, 2);
}

void Class::EmitDeleteHelperCall(CodeGen* gen, Code* code, Code* address, uint32_t count) {
    ClassHelperProc* helper = DeleteHelper(gen, count > 1);
    if (!helper) ThrowInternal("missing structure information");
    helper->MarkUsed();
    // The C text is an expression without indentation or semicolon, which the caller must
    // complete.
    if (WritesC(gen)) {
        helper->EmitCName(gen, code, 0);
        code->Append("(");
        code->AppendCode(address, 0);
        if (count > 1) code->Printf(", %u", count);
        code->Append(")");
        return;
    }
    code->AppendCode(address, 0);
    // Only the array form takes a count, pushed as one word after the address.
    if (count > 1) code->EmitOpWord(PSHI_W, count);
    helper->EmitRef(code, CALL, 2);
}

// The table pointers of a variable's objects are set before any constructor runs.
void Class::EmitVtblInitCall(CodeGen* gen, Code* code, Variable* variable) {
    if (IsCpp() || !variable || !variable->IsReferenced()) return;
    // GetHelper generates a new helper's code before returning it, so HasCode can be tested right
    // away.
    ClassHelperProc* helper = GetHelper(gen, HelperVtblInit);
    if (!helper || !helper->HasCode()) return;
    helper->MarkUsed();
    const uint32_t count = variable->DimensionCount() ? variable->ElementCount() : 1;
    if (WritesC(gen)) {
        Code text(code->codeType);
        if (count < 2) {
            helper->EmitCName(gen, &text, 0);
            text.Append("(");
            WriteAddress(gen, &text, variable, 0);
        } else {
            text.Append("vdObjIterator(");
            WriteAddress(gen, &text, variable, 0);
            text.Append(", (vdObjIteratorFunc_t)");
            helper->EmitCName(gen, &text, 0);
            text.Printf(", %u, %u", count, ElementSizeOf(variable));
        }
        text.Append(")");
        // For a based variable the call is left as a bare expression, without indentation or
        // semicolon; other variables get a full statement.
        if (variable->IsBased()) {
            code->AppendCode(&text, 0);
            return;
        }
        code->Indent(static_cast<uint32_t>(variable->ScopeDepth() + 1));
        code->AppendCode(&text, 0);
        code->Append(";\n");
        return;
    }
    PushAddress(gen, code, variable, 0);
    if (count < 2)
        helper->EmitRef(code, CALL, 2);
    else
        EmitIteratorCall(code,
                         variable->GetBlock() ? variable->GetBlock()->GetProcedure() : nullptr,
                         helper, count, ElementSizeOf(variable));
}

// ---- Assignment ----

void Class::EmitAssign(CodeGen* gen, Code* code, Code* destination, Code* source, uint32_t extra,
                       uint32_t count) {
    if (count == 0) return;
    Method* method = AssignMethod(false);
    if (method) method->MarkUsed();
    // Passes false because this class's method was marked just above. The call is still needed to
    // reach the base and the member classes.
    MarkAssignmentUsed(false);
    if (WritesC(gen)) {
        if (IsCpp()) {
            code->AppendCode(destination, 0);
            code->Append(" = ");
            code->AppendCode(source, 0);
            code->Append(";\n");
            return;
        }
        if (!method) return;
        method->EmitCName(gen, code, 0);
        code->Append("(&");
        code->AppendCode(destination, 0);
        code->Append(", &");
        code->AppendCode(source, 0);
        code->Append(");\n");
        return;
    }
    Procedure* callee = method;
    // Several objects go through the array helper, which replaces the single-object method as
    // callee.
    if (count > 1) callee = AssignHelper(gen, true);
    // Tested before anything is pushed, so leaving here puts no operands on the stack.
    if (!callee) return;
    if (destination) code->AppendCode(destination, 0);
    code->AppendCode(source, 0);
    // The word is duplicated into a long holding extra in both halves, and one long addition moves
    // destination and source together: extra 8 adds 0x00080008.
    if (extra && destination) {
        code->EmitOpWord(PSHI_W, extra);
        code->EmitByte(DUP_W);
        code->EmitByte(ADD_D);
    } else if (extra) {
        // Without a destination here, only the source address just emitted is moved.
        code->EmitIncDec(static_cast<int32_t>(extra), TargetAddrType);
    }
    if (count > 1) code->EmitOpWord(PSHI_W, count);
    callee->EmitRef(code, CALL, 2);
}

// Assigning an object also assigns its base part and its members of class type, so the mark
// spreads through all of them. Nothing records visited classes; the recursion ends because a class
// cannot contain itself by value.
void Class::MarkAssignmentUsed(bool markMethod) {
    assignmentUsed = true;
    if (markMethod)
        if (Method* method = AssignMethod(false)) method->MarkUsed();
    if (base) base->MarkAssignmentUsed(true);
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymClassMember || s->DataType() != DtypeClass) continue;
        auto* member = static_cast<ClassMember*>(s);
        if (auto* memberClass = dynamic_cast<Class*>(member->GetUserType(true)))
            if (memberClass != this) memberClass->MarkAssignmentUsed(true);
    }
}

// Returns false when the class has no assignment method, as there is then nothing to run.
bool Class::FlowAssignMethod(int16_t pass) {
    Method* method = AssignMethod(false);
    return method ? method->RunFlow(pass) : false;
}

// ---- Passes ----

uint32_t Class::GenerateCode(CodeGen* gen, UniquePtrList* output) {
    if (!memberTable || memberTable->Count() == 0 || !gen) return 0;
    WriteTables(gen, output);
    // Counts the referenced constructors other than the default one. With none, the init helper is
    // requested here, ahead of the walk over extraHelpers below, so a helper made now is still
    // output.
    usedConstructorCount = 0;
    for (Method* m = firstConstructor; m; m = static_cast<Method*>(m->NextOverload()))
        if (m != defaultConstructor && m->IsReferenced()) usedConstructorCount++;
    if (usedConstructorCount == 0) InitHelper(gen, false);
    const bool keepAll = !(BlockOptionBits() & OptUnreferencedCode);
    uint32_t total = 0;
    // Adds a procedure and then its callees to the output. Only a procedure the list accepts
    // counts towards the total, and the callees' sizes are not added. EmitCode must have run
    // before, since the code test and the size both depend on it.
    auto add = [&](Procedure* p, bool always = false) {
        if (!output || !(always || p->HasCode()) || !output->Add(p)) return;
        total += p->CodeBuffer()->Size();
        ObjPtrList callees;
        p->CollectCallees(&callees);
        for (int32_t i = 0; i < callees.Count(); i++) output->Add(callees.GetAt(i));
    };
    // Methods come before the extra helpers because generating a method may request a helper,
    // which is then appended to extraHelpers in time for the last loop. The inner loop follows the
    // overload chain from each entry.
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymMethod) continue;
        for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload())) {
            if (!IsCpp() && m == defaultConstructor && m->IsGenerated() && m->IsReferenced() &&
                optionalArgsConstructor)
                optionalArgsConstructor->SetKept(true);
            // A C++ class declares its default constructor and destructor always.
            const bool declared =
                IsCpp() && WritesC(gen) && (m == defaultConstructor || m == destructor);
            // Generated methods need a reference, a keep mark or the C++ declaration. Methods the
            // program wrote also stay while the option to drop unreferenced code is off.
            const bool wanted =
                m->IsReferenced() || m->IsKept() || declared || (!m->IsGenerated() && keepAll);
            if (!wanted) continue;
            m->EmitCode(gen, nullptr);
            // A method the program wrote is called wherever it is named, an empty one too.
            add(m, declared || (!m->IsGenerated() && !m->IsAbstract()));
        }
    }
    // A destructor of the C++ kind holds the releasing itself: no helper is emitted for it.
    for (int32_t i = 0; i < extraHelpers.Count(); i++)
        if (!IsCpp() || extraHelpers.GetAt(i) != helperProcs[HelperDelete])
            add(static_cast<Procedure*>(extraHelpers.GetAt(i)));
    return total;
}

void Class::FileMembers(StorageAllocator* allocator, CodeGen* gen) {
    Compiler* compiler = GetCompiler();
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        // A persistent item is filed even when unreferenced. An unreferenced variable or program
        // memory item loses its output flag if the option to drop unreferenced variables is on,
        // and is filed otherwise.
        switch (s->Kind()) {
        case SymVariable:
        case SymProgMem:
        case SymPersistent:
            if (!s->IsReferenced() && s->Kind() != SymPersistent &&
                (s->BlockOptionBits() & OptUnreferencedVars))
                s->SetOutputFlag(false);
            else if (compiler)
                compiler->AddDataItem(s);
            break;
        case SymMethod:
        case SymProcedure: static_cast<Procedure*>(s)->LayoutLocals(allocator, gen); break;
        default: break;
        }
    }
}
