// Method code for TQVM: the constructor, destructor and assignment prologues and
// epilogues, the object argument of a call, the direct call of a virtual method whose
// target is known and the call through the table otherwise, and the explicit calls of
// constructors and destructors.
#include "compiler/model/method.h"

#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/class.h"
#include "compiler/model/classhelper.h"
#include "compiler/model/classmember.h"
#include "compiler/model/objectref.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"

namespace {

// The frame offset of the pointer pair of an assignment: the object, then "src".
constexpr uint32_t AssignPair = 0xFFF8;
// The system call that reads program memory, and the bytes of one table entry.
constexpr uint8_t ScallProgRead = 89;
constexpr uint8_t TableEntrySize = 2;

uint32_t Displacement(uint32_t target, uint32_t branchAt) {
    return (target - (branchAt + 3)) & 0xFFFF;
}

Method* MethodOf(Procedure* procedure) {
    return procedure && procedure->Kind() == SymMethod ? static_cast<Method*>(procedure) : nullptr;
}

// A variable an object expression names, when it is its own object (not a reference).
Variable* OwnObjectVariable(Expression* object) {
    Variable* variable = object ? AsVariable(object->GetSymbol()) : nullptr;
    if (!variable || variable->IsBased() || (variable->Flags() & VarByRef)) return nullptr;
    if (variable->Kind() == SymParameter) return nullptr;
    return variable;
}

}  // namespace

// ---- Prologue and epilogue ----

// The object of the method, pushed as the argument of a call it makes on it.
static void PushOwnObject(CodeGen* gen, Code* out, Method* method) {
    Variable* object = method->ObjectParameter();
    if (!object) ThrowInternal("missing object reference ");
    object->EmitVmAddress(gen, DtypeRef, out, nullptr, 0);
}

void Method::EmitPrologue(CodeGen* gen, Code* out) {
    if (!ownerClass || IsStatic()) return;
    Class* base = ownerClass->Base();
    if (specialKind == SpecialCreate) {
        Code prologue(CodeTypeVm);
        Method* optional = ownerClass->OptionalArgsConstructor();
        if (generatedMethod && optional && optional != this) {
            PushOwnObject(gen, &prologue, this);
            optional->GenerateCall(gen, DtypeSub, nullptr, &prologue);
            optional->EmitRef(&prologue, CALL, 2);
            AddCall(optional);
        } else if (ClassHelperProc* init = ownerClass->InitHelper(gen, false);
                   init && init->HasCode()) {
            PushOwnObject(gen, &prologue, this);
            init->EmitRef(&prologue, CALL, 2);
            AddCall(init);
        }
        Method* invoked = nullptr;
        if (constructorInvocation && constructorInvocation->Kind() == StmtKindCall)
            invoked = MethodOf(static_cast<StmtCall*>(constructorInvocation)->Target());
        if (invoked && invoked->OwnerClass() == ownerClass) return;
        out->AppendCode(&prologue, 0);
        if (invoked) return;
        if (constructorInvocation && constructorInvocation->Kind() == StmtKindConstructor) {
            static_cast<Constructor*>(constructorInvocation)->EmitCall(gen, out);
            return;
        }
        Method* baseDefault = base ? base->DefaultConstructor(false) : nullptr;
        if (baseDefault && baseDefault->HasCode()) {
            PushOwnObject(gen, out, this);
            baseDefault->EmitRef(out, CALL, 2);
            AddCall(baseDefault);
        }
        return;
    }
    if (specialKind != SpecialAssign) return;
    if (!generatedMethod) {
        // Assigning an object to itself leaves the method at once.
        out->EmitOpWord(PSHR_D, AssignPair);
        out->EmitByte(CMPEQ_W);
        AddExitJump(out->Size());
        out->EmitOpWord(BRA_T, 0);
    }
    if (base) {
        Procedure* callee = base->AssignMethod(false);
        if (!callee || !callee->HasCode()) callee = base->AssignHelper(gen, false);
        if (callee && callee->HasCode()) {
            out->EmitOpWord(PSHR_D, AssignPair);
            callee->EmitRef(out, CALL, 2);
            AddCall(callee);
        }
    }
    if (!generatedMethod) return;
    ClassHelperProc* helper = ownerClass->AssignHelper(gen, false);
    if (!helper || !helper->HasCode()) return;
    out->EmitOpWord(PSHR_D, AssignPair);
    out->EmitByte(CMPEQ_W);
    const uint32_t branch = out->Size();
    out->EmitOpWord(BRA_T, 0);
    out->EmitOpWord(PSHR_D, AssignPair);
    helper->EmitRef(out, CALL, 2);
    AddCall(helper);
    out->PutWord(branch + 1, Displacement(out->Size(), branch));
}

// A destructor hands the object to the base class's destructor, then releases the
// members of its own class.
void Method::EmitEpilogue(CodeGen* gen, Code* out) {
    if (!ownerClass || specialKind != SpecialDestroy) return;
    Class* base = ownerClass->Base();
    Method* baseDestructor = base ? base->Destructor(false) : nullptr;
    if (baseDestructor && baseDestructor->HasCode()) {
        PushOwnObject(gen, out, this);
        baseDestructor->EmitRef(out, CALL, 2);
        AddCall(baseDestructor);
    }
    ClassHelperProc* deleter = ownerClass->DeleteHelper(gen, false);
    if (deleter && deleter->HasCode()) {
        PushOwnObject(gen, out, this);
        deleter->EmitRef(out, CALL, 2);
        AddCall(deleter);
    }
}

// ---- Calls ----

int32_t Method::EmitCall(CodeGen* gen, int32_t wantedType, Procedure* caller, uint32_t atLine,
                         ExprList* args, Code* out) {
    if (!caller) ThrowInternal("missing calling procedure");
    const int32_t type =
        EmitCallSequence(gen, out, wantedType, args, caller, atLine, true, true, callObject, 0);
    callObject = nullptr;
    callClass = nullptr;
    return type;
}

Expression** Method::CallObjectSlot() { return callObject ? &callObject : nullptr; }

// The object goes first: the expression the call names it by, else the calling
// method's own object.
bool Method::EmitObjectArg(CodeGen* gen, Code* out, Procedure* caller, Expression*) {
    if (IsStatic() && !callObject && !callObjectVariable) return false;
    if (WritesC(gen)) {
        WriteObjectArgument(gen, out, caller);
        return true;
    }
    EmitVmObject(gen, out, caller);
    return true;
}

// A method of an included class gets the included class's part of the object.
void Method::EmitVmObject(CodeGen* gen, Code* out, Procedure* caller) {
    Class* objectClass = nullptr;
    if (callObject) {
        callObject->GenerateCode(gen, DtypeRef, out, 0);
        objectClass = Class::ClassOfExpr(callObject);
    } else if (callObjectVariable) {
        callObjectVariable->EmitVmAddress(gen, DtypeRef, out, nullptr, 0);
        objectClass = dynamic_cast<Class*>(callObjectVariable->GetUserType(true));
    } else {
        Method* calling = MethodOf(caller);
        if (!calling || !calling->ObjectParameter()) ThrowInternal("missing object reference ");
        PushOwnObject(gen, out, calling);
        objectClass = dynamic_cast<Class*>(calling->ObjectParameter()->GetUserType(true));
    }
    if (MixinMember* member = IncludedPart(objectClass))
        out->EmitIncDec(static_cast<int32_t>(member->Offset()), TargetAddrType);
}

Class* Method::ObjectClass() const { return mixinClass ? mixinClass : ownerClass; }

MixinMember* Method::IncludedPart(Class* objectClass) const {
    Class* wanted = ObjectClass();
    if (!objectClass || !wanted || Class::IsDerivedFrom(objectClass, wanted)) return nullptr;
    return objectClass->MixinMemberFor(wanted);
}

// The class of the object a call names, or of the calling method's own object.
Class* Method::CallObjectClass(Procedure* caller) const {
    if (callObject) return Class::ClassOfExpr(callObject);
    Variable* variable = callObjectVariable;
    if (!variable)
        if (Method* calling = MethodOf(caller)) variable = calling->ObjectParameter();
    return variable ? dynamic_cast<Class*>(variable->GetUserType(true)) : nullptr;
}

// The table entry of a virtual method is called directly when the object's class is
// known, or when no class derived from the method's has a method in use.
Method* Method::DirectTarget(Procedure*) const {
    if (!IsVirtual()) return const_cast<Method*>(this);
    Class* known = callClass;
    if (!known)
        if (Variable* own = OwnObjectVariable(callObject))
            known = dynamic_cast<Class*>(own->GetUserType(true));
    // An override of an included class's method, called on an object of its own class or
    // while no derived class is in use, is the method itself.
    if (mixinClass)
        return known == ownerClass || (!known && ownerClass->DerivedUseCount() <= 0)
                   ? const_cast<Method*>(this)
                   : nullptr;
    if (known && Class::IsDerivedFrom(known, ownerClass) && declaredSlot >= 0 &&
        declaredSlot < known->VirtualTable().Count())
        return static_cast<Method*>(known->VirtualTable().GetAt(declaredSlot));
    if (ownerClass->DerivedUseCount() <= 0 && declaredSlot >= 0 &&
        declaredSlot < ownerClass->VirtualTable().Count())
        return static_cast<Method*>(ownerClass->VirtualTable().GetAt(declaredSlot));
    return nullptr;
}

bool Method::DispatchesDirectly(Procedure* caller) const {
    return IsStatic() || (ownerClass && ownerClass->IsCpp()) || DirectTarget(caller) != nullptr;
}

void Method::EmitCallTarget(CodeGen* gen, Code* out, Procedure* caller) {
    if (WritesC(gen)) {
        EmitCCallTarget(gen, out, caller);
        return;
    }
    Method* direct = DirectTarget(caller);
    if (direct && !direct->IsAbstract()) {
        direct->EmitRef(out, CALL, 2);
        if (caller) caller->AddCall(direct);
        return;
    }
    EmitVmDispatch(gen, out, caller);
}

// The object's table pointer is its first word; the entry at the method's slot is read
// from program memory and called.
void Method::EmitVmDispatch(CodeGen* gen, Code* out, Procedure* caller) {
    Compiler* compiler = GetCompiler();
    if (!compiler) ThrowInternal("missing compiler data");
    if (!ownerClass) ThrowInternal("missing object class");
    SymList* targets = ownerClass->SlotOverrides(declaredSlot);
    if (!targets) ThrowInternal("missing virtual method data");
    if (callClass) {
        callClass->PushTableAddress(out);
    } else {
        if (ParamCount() == 1)
            out->EmitByte(DUP_W);
        else
            EmitVmObject(gen, out, caller);
        out->EmitByte(PSHIS_W);
    }
    if (compiler->UseTableDispatch()) {
        out->EmitOpWord(PSHI_W, finalSlot);
        out->AddCallTargets(out->Size(), targets);
        out->EmitByte(CALLT);
        RequireVersionNumbers(2, 6, 4);
        return;
    }
    out->EmitIncDec(static_cast<int32_t>(finalSlot * TableEntrySize), DtypeUInt);
    out->EmitOpByte(PSHI_B, TableEntrySize);
    out->EmitOpByte(SCALL, ScallProgRead);
    out->AddCallTargets(out->Size(), targets);
    out->EmitByte(CALLS);
    RequireVersionNumbers(2, 3, 1);
}

// ---- Explicit constructor and destructor calls ----

int32_t Method::EmitSpecialCall(CodeGen* gen, Code* out, Procedure* caller, uint32_t atLine,
                                ExprList* args, Variable* object) {
    if (!object && !IsStatic() && !caller) ThrowInternal("missing calling procedure");
    auto* parameter = dynamic_cast<Parameter*>(object);
    const bool reference = object && (object->IsBased() || (object->Flags() & VarByRef)) &&
                           !(parameter && parameter->IsObjectParam());
    if (specialKind == SpecialCreate && reference) {
        Code address(out->codeType);
        if (WritesC(gen))
            object->Emit(gen, &address, true);
        else
            object->EmitVmAddress(gen, DtypeRef, &address, nullptr, 0);
        if (WritesC(gen) && ownerClass->IsCpp()) {
            out->Append("new(reinterpret_cast<vdObject *>(");
            out->AppendCode(&address, 0);
            out->Append(")) ");
            ownerClass->EmitCName(gen, out, 0);
            out->Append("(");
            GenerateCall(gen, DtypeSub, args, out);
            out->Append(")");
            return DtypeSub;
        }
        ownerClass->InitTablePointer(gen, out, object, WritesC(gen) ? 1 : 0);
        ownerClass->EmitConstructorCallOn(gen, out, &address, this, args, 0, true);
        return DtypeSub;
    }
    if (specialKind == SpecialDestroy && object && object->IsBased() && WritesC(gen)) {
        Code address(out->codeType);
        object->Emit(gen, &address, true);
        if (ownerClass->IsCpp()) {
            out->AppendCode(&address, 0);
            out->Append("->~");
            ownerClass->EmitCName(gen, out, 0);
            out->Append("()");
        } else {
            ownerClass->EmitDestroy(gen, out, &address, 0, 1);
        }
        return DtypeSub;
    }
    callObjectVariable = object;
    const int32_t type =
        EmitCallSequence(gen, out, DtypeSub, args, caller, atLine, true, true, nullptr, 0);
    callObjectVariable = nullptr;
    return type;
}
