// Methods: construction, use marking, resolution with the object parameter and the
// member references of the body, the signature and override checks, the rules of the
// special methods, and the access and constructor-invocation rules of calls.
#include "compiler/model/method.h"

#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/classhelper.h"
#include "compiler/model/classmember.h"
#include "compiler/model/objectref.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/range.h"

namespace {

// The flags a method keeps: those of a procedure with Protected, Static, Virtual,
// Abstract, Final and Const, without the interrupt attributes.
constexpr uint32_t MethodAllowedFlags = 0x18063FF;

// Public is tested first and Private is the fallback, so flags with no access bit at all are also
// named "Private".
const char* AccessName(uint32_t flagBits) {
    if (flagBits & SymPublic) return "Public";
    if (flagBits & SymProtected) return "Protected";
    return "Private";
}

// Picks between "a" and "an" in the CheckOverride message. The test of the first character is
// needed because strchr also matches the terminating zero, so an empty text would otherwise count
// as a vowel. Null and empty text answer false.
bool StartsWithVowel(const char* text) {
    return text && *text && std::strchr("aeiouAEIOU", *text) != nullptr;
}

// The kind test is what makes the static_cast valid. Null and procedures of another kind give
// null, so callers can pass whatever procedure they hold and test only the result.
Method* MethodOf(Procedure* procedure) {
    return procedure && procedure->Kind() == SymMethod ? static_cast<Method*>(procedure) : nullptr;
}

// The constructor a call statement invokes, or null.
Method* InvokedConstructor(Statement* statement) {
    // A constructor can be invoked by two kinds of statement. A StmtKindConstructor statement
    // hands back its target as it is, while an ordinary call counts only when its target is a
    // method of kind SpecialCreate.
    if (!statement) return nullptr;
    if (statement->Kind() == StmtKindConstructor)
        return static_cast<Constructor*>(statement)->Target();
    if (statement->Kind() != StmtKindCall) return nullptr;
    Method* target = MethodOf(static_cast<StmtCall*>(statement)->Target());
    return target && target->SpecialKind() == SpecialCreate ? target : nullptr;
}

}  // namespace

// The scope only supplies the module and may be null; the enclosing block handed to Procedure is
// classBlock. The special kind is worked out from the name once, here, and the rest of the class
// relies on it instead of comparing names.
Method::Method(Class* owner, const char* text, int32_t type, Block* scope, uint32_t flagBits,
               Block* classBlock)
    : Procedure(text, type, scope ? scope->GetModule() : nullptr, 0, classBlock),
      ownerClass(owner),
      specialKind(SpecialKindOf(text)) {
    // Procedure is constructed with flags 0, so the real flags are set here, once its constructor
    // has run.
    SetFlags(flagBits);
    SetClass(owner);
    if (body) {
        body->SetKindName("method");
        body->SetMethodBody(true);
    }
}

Method::~Method() {
    // The fixup records are allocated by AddSlotFixup and belong to this list, which holds them
    // untyped; hence the cast before each delete.
    for (int32_t i = 0; i < slotFixups.Count(); i++)
        delete static_cast<TableFixup*>(slotFixups.GetAt(i));
}

uint32_t Method::AllowedFlags() const { return MethodAllowedFlags; }

// A name beginning with "_" is an identifier only when it names a special method.
int32_t Method::CheckIdentifier() {
    if (specialKind != SpecialNone) return 0;
    return Procedure::CheckIdentifier();
}

// A Function's missing result is reported; an abstract method has no body to set it.
bool Method::ReturnWarningApplies() const { return !IsAbstract(); }

// An abstract method counts as having a body once CheckCall has set called, so the answer can
// change from false to true while calls are being checked.
bool Method::HasBody() const { return !(IsAbstract() && !called); }

// A generated special method has code when it has something to hand on: to the
// optional-arguments constructor, the base class's special method or its class's helper.
bool Method::HasCode() const {
    if (IsAbstract() && !called) return false;
    // Only a generated special method that is not yet marked generated and has a class goes on to
    // the switch. The rest follow the procedure's own rule.
    if (generated || !generatedMethod || !ownerClass) return Procedure::HasCode();
    Compiler* compiler = GetCompiler();
    CodeGen* gen = compiler ? compiler->GetCodeGen() : nullptr;
    Class* base = ownerClass->Base();
    auto has = [](const Procedure* p) { return p && p->HasCode(); };
    switch (specialKind) {
    case SpecialCreate:
        // An optional-arguments constructor is enough by itself. Otherwise the class's init helper
        // or the base's default constructor must have code, and that constructor applies this same
        // test, so the question travels up the base classes.
        if (ownerClass->OptionalArgsConstructor()) return true;
        return has(ownerClass->InitHelper(gen, false)) ||
               (base && has(base->DefaultConstructor(false)));
    case SpecialDestroy:
        return has(ownerClass->DeleteHelper(gen, false)) || (base && has(base->Destructor(false)));
    case SpecialAssign: return true;
    default: return Procedure::HasCode();
    }
}

// Only the first parameter can be the object. The result is null for a method without one, such as
// a Static method, for which Resolve adds no object parameter, so callers have to test it.
Variable* Method::ObjectParameter() const {
    Parameter* first = FirstParam();
    return first && first->IsObjectParam() ? first : nullptr;
}

// ---- Use ----

void Method::MarkUsed() {
    // Leaves before any count is touched, so a call that arrives while marking is set does not
    // count the base or the included class a second time.
    if (marking) return;
    if (ownerClass && ownerClass->Base()) ownerClass->Base()->CountDerivedUse(true);
    if (mixinClass) mixinClass->CountDerivedUse(true);
    Class* base = ownerClass ? ownerClass->Base() : nullptr;
    switch (specialKind) {
    case SpecialCreate:
        // An explicit invocation takes the place of the base's default constructor, so just one of
        // the two is marked. If the invoked constructor belongs to the same class, the base is
        // reached through that one's own MarkUsed.
        if (Method* invoked = InvokedConstructor(constructorInvocation))
            invoked->MarkUsed();
        else if (Method* baseDefault = base ? base->DefaultConstructor(false) : nullptr)
            baseDefault->MarkUsed();
        break;
    case SpecialDestroy:
        if (Method* baseDestructor = base ? base->Destructor(false) : nullptr)
            baseDestructor->MarkUsed();
        break;
    case SpecialAssign:
        if (Method* baseAssign = base ? base->AssignMethod(false) : nullptr) baseAssign->MarkUsed();
        break;
    default:
        // The qualified call goes straight to the Symbol version and bypasses any override in
        // Class. It is made for ordinary methods only; special methods pass the use to the base
        // class's counterpart instead.
        if (ownerClass) ownerClass->Symbol::MarkUsed();
        break;
    }
    Procedure::MarkUsed();
}

// The mirror of MarkUsed, branch by branch. A change to what one of them counts or marks has to be
// made in the other too, or the use counts no longer balance.
void Method::MarkUnused() {
    if (marking) return;
    if (ownerClass && ownerClass->Base()) ownerClass->Base()->CountDerivedUse(false);
    if (mixinClass) mixinClass->CountDerivedUse(false);
    Class* base = ownerClass ? ownerClass->Base() : nullptr;
    switch (specialKind) {
    case SpecialCreate:
        // The target is worked out again from constructorInvocation, not remembered. If that field
        // changes between MarkUsed and the matching MarkUnused, the two calls reach different
        // constructors.
        if (Method* invoked = InvokedConstructor(constructorInvocation))
            invoked->MarkUnused();
        else if (Method* baseDefault = base ? base->DefaultConstructor(false) : nullptr)
            baseDefault->MarkUnused();
        break;
    case SpecialDestroy:
        if (Method* baseDestructor = base ? base->Destructor(false) : nullptr)
            baseDestructor->MarkUnused();
        break;
    case SpecialAssign:
        if (Method* baseAssign = base ? base->AssignMethod(false) : nullptr)
            baseAssign->MarkUnused();
        break;
    default:
        if (ownerClass) ownerClass->Symbol::MarkUnused();
        break;
    }
    Procedure::MarkUnused();
}

void Method::Finish() {
    // The flag is set before any other work, so methods that reach each other through constructors
    // or overrides come back here and stop.
    if (finishedMethod) return;
    finishedMethod = true;
    Procedure::Finish();
    Class* base = ownerClass ? ownerClass->Base() : nullptr;
    if (specialKind == SpecialCreate) {
        if (constructorInvocation && constructorInvocation->Kind() == StmtKindConstructor)
            constructorInvocation->MarkUsage();
        else if (Method* baseDefault = base ? base->DefaultConstructor(true) : nullptr)
            baseDefault->Finish();
    }
    // Finishing an override also keeps the method it overrides. That method's Finish does the same
    // for the one it overrides in turn, so the whole chain is marked and finished.
    if (overridden) {
        overridden->MarkUsed();
        overridden->Finish();
    }
}

// A generated constructor is left out where the object-only constructor is already
// listed; an override is left out where its signature is.
void Method::AddToList(ObjPtrList* list) {
    // The entries are cast to Procedure without a test, so the list must hold nothing else. Listed
    // procedures that are not methods are skipped.
    if (!list) return;
    for (int32_t i = 0; i < list->Count(); i++) {
        auto* listed = MethodOf(static_cast<Procedure*>(list->GetAt(i)));
        if (!listed) continue;
        if (generatedMethod && specialKind == SpecialCreate &&
            listed->SpecialKind() == SpecialCreate) {
            // The object parameter is included in the count, so 1 means that the listed
            // constructor requires nothing but the object.
            int32_t required = 0;
            listed->ParamCount(&required);
            if (required == 1) return;
        }
        // The entry already in the list wins, so the order of adding decides which of two methods
        // with the same signature stays. An overriding method must be added before the one it
        // overrides to hide it.
        if (IsVirtual() && StringsEqual(listed->GetSignature(), GetSignature(), true)) return;
    }
    Procedure::AddToList(list);
}

// ---- Resolution ----

// The object parameter (of the included class a method overrides a method of), then the
// procedure's own resolution; the body then finds its object's members.
int32_t Method::Resolve() {
    if (resolvedMethod) return Procedure::Resolve();
    resolvedMethod = true;
    if (!IsStatic() && !generatedMethod && ownerClass) {
        Parameter* object = AddObjectParameter(mixinClass ? mixinClass : ownerClass, true);
        if (object) {
            object->SetLine(line);
            object->SetTypeName(ownerClass->Name());
        }
    }
    // A Static method has no object: its members are named through a local that stands
    // for one, so that their use is reported.
    Variable* standIn = nullptr;
    if (IsStatic() && ownerClass && body) {
        standIn = AsVariable(DeclareLocal("$object", DtypeUserType, nullptr, 0));
        if (standIn) {
            standIn->SetLine(line);
            standIn->SetTypeName(ownerClass->Name());
        }
    }
    int32_t errors = Procedure::Resolve();
    if (standIn) {
        body->SetMemberTable(ownerClass->BuildMemberRefs(standIn));
        return errors;
    }
    Variable* object = ObjectParameter();
    if (object && body && ownerClass) {
        auto* parameter = static_cast<Parameter*>(object);
        // The object is reached through the pointer its frame slot holds.
        if (!IsCCodeType(CodeGenKind()) && !parameter->BaseExpression()) {
            // The frame form adds an Inline method's shift itself.
            const auto slot = static_cast<int32_t>(parameter->Address() - InlineParamShift());
            // With an address of 12 and an inline shift of 4, the slot stored is 8, and the frame
            // form adds the 4 again to arrive at 12. Storing 12 would apply the shift twice. A
            // parameter that already has a base expression is left alone.
            parameter->SetBase(new ExprRefAddr(slot, body), false);
            parameter->SetOutputFlag(true);
        }
        // This must be the same choice as for the object parameter above: a method that overrides
        // one of an included class sees the members of that class.
        Class* objectClass = mixinClass ? mixinClass : ownerClass;
        body->SetMemberTable(objectClass->BuildMemberRefs(object));
    }
    return errors;
}

// The signature must be unique in the class; it is entered in the class's table.
int32_t Method::ResolveSignature() {
    // A second call answers 0 even if the first reported a duplicate, so the error is counted
    // once.
    if (signatureChecked) return 0;
    signatureChecked = true;
    if (!ownerClass) return 0;
    const char* signature = GetSignature();
    if (Method* present = ownerClass->FindBySignature(signature, true);
        present && present != this) {
        Error(MsgError, "a method with the identical signature was defined at line %lu",
              static_cast<unsigned long>(present->Line()));
        // The duplicate loses its type and is not entered in the table, so the method defined
        // first keeps the signature.
        SetDataType(DtypeUndefined);
        return 1;
    }
    // The lookup may have found this very method, entered earlier; it is then not added again.
    if (!ownerClass->FindBySignature(signature, true)) ownerClass->AddSignature(this, signature);
    return 0;
}

// The error count is given once and later calls answer 0. Resolve comes first because the steps
// after it use the signature and the object parameter.
int32_t Method::Check() {
    if (checkedMethod) return 0;
    checkedMethod = true;
    int32_t errors = Resolve();
    // The remaining checks use ownerClass without testing it, so a method without a class has to
    // stop here.
    if (!ownerClass) {
        Error(MsgInternal, "missing class for method \"%s\"", Name());
        return errors + 1;
    }
    errors += ResolveSignature();
    if (mixinClass) mixinMember = ownerClass->MixinMemberFor(mixinClass);
    errors += CheckOverride();
    errors += CheckSpecialMethod();
    if (specialKind != SpecialNone || IsStatic())
        if (IsConst()) {
            Error(MsgError, "the \"%s\" method cannot be Const", Name());
            errors++;
        }
    errors += Procedure::Check();
    return errors;
}

// An override keeps the type, the access and the Const attribute of the method it
// overrides.
int32_t Method::CheckOverride() {
    // Needs a non-null ownerClass, which Check has made sure of. The type, access and Const tests
    // below are independent, so one override can report up to three errors.
    if (!ownerClass->Base() || !overridden || !IsVirtual()) return 0;
    const char* className = overridden->OwnerClass() ? overridden->OwnerClass()->Name() : "";
    const char* other = overridden->Name();
    int32_t errors = 0;
    if (dataType != overridden->DataType()) {
        if (overridden->DataType() == DtypeSub) {
            Error(MsgError, "method \"%s\" must be a Sub method (see \"%s::%s\")", Name(),
                  className, other);
        } else {
            // The return value's own type name is preferred, with the general name of the type
            // code as the fallback. For the name "Integer" the message reads "must be an Integer
            // Function", for "Byte" "must be a Byte Function".
            const char* typeName = overridden->GetReturnValue()
                                       ? overridden->GetReturnValue()->DataTypeName()
                                       : ::DataTypeName(overridden->DataType());
            Error(MsgError, "method \"%s\" must be a%s %s Function (see \"%s::%s\")", Name(),
                  StartsWithVowel(typeName) ? "n" : "", typeName, className, other);
        }
        errors++;
    }
    // The access must be equal, not merely as wide: a Public override of a Protected method is
    // refused as well.
    if ((flags & SymAccessMask) != (overridden->Flags() & SymAccessMask)) {
        Error(MsgError, "method \"%s\" must be %s (see \"%s::%s\")", Name(),
              AccessName(overridden->Flags()), className, other);
        errors++;
    }
    if (IsConst() != overridden->IsConst()) {
        Error(MsgError,
              overridden->IsConst() ? "method \"%s\" must have be Const (see \"%s::%s\")"
                                    : "method \"%s\" must not be Const (see \"%s::%s\")",
              Name(), className, other);
        errors++;
    }
    return errors;
}

int32_t Method::CheckSpecialMethod() {
    if (specialKind == SpecialNone) return 0;
    int32_t errors = 0;
    if (specialKind == SpecialAssign) {
        // The first parameter is the object that Resolve added, so the declared source is the
        // second and must be the last. Its class must be exactly the owner; a base or derived
        // class does not qualify.
        Parameter* object = FirstParam();
        Parameter* source = object ? object->Next() : nullptr;
        const bool single = source && !source->Next() && source->DeclaredPassing() == PassByVal &&
                            source->DataType() == DtypeClass &&
                            source->GetUserType(true) == ownerClass;
        // The source is read through its address, as every object passed ByVal.
        if (!single) {
            Error(MsgError,
                  "the \"%s\" method must be defined with a single parameter: \"ByVal src as %s\"",
                  Name(), ownerClass->Name());
            errors++;
        }
    }
    // The count includes the object parameter, so a destructor declared without parameters has 1.
    if (specialKind == SpecialDestroy && ParamCount() > 1) {
        Error(MsgError, "the \"%s\" method must be defined with no parameters", Name());
        errors++;
    }
    if (dataType != DtypeSub) {
        Error(MsgError, "the \"%s\" method must be a Subroutine", Name());
        errors++;
    }
    if (IsStatic()) {
        Error(MsgError, "the \"%s\" method cannot be Static", Name());
        errors++;
    }
    return errors;
}

int32_t Method::CheckCall(Block* scope, uint32_t atLine, ExprList* args, int32_t* resultType,
                          Statement* statement) {
    // Set before the arguments are checked, so even a call with errors makes an abstract method
    // answer true in HasBody.
    called = true;
    if (specialKind == SpecialCreate && args && ownerClass) {
        // Errors found by the class end the check here, so the procedure's check does not go over
        // the same arguments again. Without errors the call still goes through that check.
        if (int32_t errors = ownerClass->CheckConstructorArgs(scope, atLine, args)) return errors;
        if (resultType) *resultType = DtypeSub;
    }
    return Procedure::CheckCall(scope, atLine, args, resultType, statement);
}

// ---- Access ----

int32_t Method::CheckAccess(Variable* object, Procedure* caller, Block* scope, uint32_t atLine,
                            Statement* statement) {
    if (IsStatic()) return 0;
    Method* calling = MethodOf(caller);
    Class* callingClass = calling ? calling->OwnerClass() : nullptr;
    // A call without an object is judged by the class of the calling method. If the object's type
    // is not a class, the cast gives null and the call is refused below as unrelated.
    Class* objectClass = object ? dynamic_cast<Class*>(object->GetUserType(true)) : callingClass;
    // No object can be supplied here: either a Static method calls without naming one, or the
    // caller is not a method of a class. A constructor is let through at this point, before the
    // tests further down.
    if ((calling && calling->IsStatic() && !object) || (!object && !callingClass)) {
        if (specialKind == SpecialCreate) return 0;
        ReportAtBlock(scope, atLine, MsgError,
                      "non-static method \"%s\" of class \"%s\" is not accessible", Name(),
                      ownerClass->Name());
        return 1;
    }
    // The object must be of a class derived from the method's class, or of a class which the
    // method's class includes.
    const bool related = objectClass && (Class::IsDerivedFrom(objectClass, ownerClass) ||
                                         ownerClass->IncludesClass(objectClass));
    if (!related) {
        if (calling)
            ReportAtBlock(
                scope, atLine, MsgError,
                "method \"%s\" of class \"%s\" is not accessible from unrelated class \"%s\"",
                Name(), ownerClass->Name(), callingClass ? callingClass->Name() : "");
        else
            ReportAtBlock(
                scope, atLine, MsgError,
                "method \"%s\" of class \"%s\" is not accessible via an object of class \"%s\"",
                Name(), ownerClass->Name(), objectClass ? objectClass->Name() : "");
        return 1;
    }
    // Private and Protected matter only when the caller belongs to another class. A caller that is
    // not a method has a null class, so it always takes this branch and is refused both kinds.
    if (callingClass != ownerClass) {
        if (flags & SymPrivate) {
            ReportAtBlock(scope, atLine, MsgError,
                          "private method \"%s\" of class \"%s\" is not accessible", Name(),
                          ownerClass->Name());
            return 1;
        }
        const bool relatedCaller =
            callingClass && (Class::IsDerivedFrom(callingClass, ownerClass) ||
                             ownerClass->IncludesClass(callingClass));
        if ((flags & SymProtected) && !relatedCaller) {
            ReportAtBlock(scope, atLine, MsgError,
                          "protected method \"%s\" of class \"%s\" is not accessible", Name(),
                          ownerClass->Name());
            return 1;
        }
    }
    auto* parameter = dynamic_cast<Parameter*>(object);
    // True for an object reached through a pointer, that is, based or ByRef. Parameters are
    // excluded even when they are ByRef. Explicit destructor calls depend on this, and constructor
    // calls start from it.
    const bool reference =
        object && (object->IsBased() || (object->Flags() & VarByRef)) && !parameter;
    if (specialKind == SpecialAssign) {
        ReportAtBlock(scope, atLine, MsgError, "method \"%s\" cannot be invoked directly", Name());
        return 1;
    }
    if (specialKind == SpecialDestroy && !reference) {
        ReportAtBlock(scope, atLine, MsgError, "this destructor invocation is not allowed");
        return 1;
    }
    if (specialKind == SpecialCreate) {
        // The reference rule decides only when the caller is not a method. For a calling method,
        // CheckConstructorInvocation replaces the value with its own verdict.
        bool allowed = reference;
        if (calling) {
            if (int32_t errors = CheckConstructorInvocation(caller, statement, allowed))
                return errors;
        }
        if (!allowed) {
            ReportAtBlock(scope, atLine, MsgError, "this constructor invocation is not allowed");
            return 1;
        }
        // Constructors leave before the Const test, so CheckCallFromConst does not see them.
        return 0;
    }
    return CheckCallFromConst(object, caller, scope, atLine);
}

int32_t Method::CheckCallFromConst(Variable* object, Procedure* caller, Block* scope,
                                   uint32_t atLine) {
    // A Const method can be called from anywhere and on a read-only object. For others, the two
    // tests below add up: one concerns the Const attribute of the caller, the other the object
    // itself.
    if (IsConst()) return 0;
    int32_t errors = 0;
    Method* calling = MethodOf(caller);
    if (calling && calling->IsConst() && (!object || dynamic_cast<Parameter*>(object))) {
        ReportAtBlock(scope, atLine, MsgError,
                      "method \"%s\" is Const, non-Const method \"%s\" cannot be invoked",
                      calling->Name(), Name());
        errors++;
    }
    if (object && !object->QueryCapability(1)) {
        ReportAtBlock(scope, atLine, MsgError,
                      "non-Const method \"%s\" cannot be invoked for read-only object \"%s\"",
                      Name(), object->Name());
        errors++;
    }
    return errors;
}

// There are two separate answers. The return value counts errors already reported here, while
// allowed is the verdict. A return of 0 with allowed false leaves it to CheckAccess to report the
// general message.
int32_t Method::CheckConstructorInvocation(Procedure* caller, Statement* statement, bool& allowed) {
    Method* calling = MethodOf(caller);
    // Catches only a constructor that invokes itself directly. Loops through other constructors
    // are found by IsRecursiveConstructor.
    if (calling == this) {
        allowed = false;
        statement->Error(MsgError, "recursive constructor invocation is not allowed");
        return 1;
    }
    if (!calling || calling->SpecialKind() != SpecialCreate) {
        allowed = true;
        return 0;
    }
    Class* callingClass = calling->OwnerClass();
    // A constructor may invoke one of its own class or of the direct base. If C derives from B and
    // B from A, a constructor of C may invoke those of C and B but not those of A, even through a
    // reference.
    if (ownerClass != callingClass && ownerClass != callingClass->Base()) {
        allowed = false;
        return 0;
    }
    allowed = true;
    if (!statement || statement->Kind() != StmtKindCall) return 0;
    Statement* present = calling->ConstructorInvocation();
    // Checking the same statement again is no error; only a different statement counts as a second
    // constructor invocation.
    if (present && present != statement) {
        statement->Error(MsgError, "a constructor has already been specified at line %lu",
                         static_cast<unsigned long>(present->Line()));
        return 1;
    }
    // Leading StmtKindConstructor statements are passed over, so the call has to be the first
    // statement after them.
    Block* calledIn = calling->Body();
    Statement* first = calledIn ? calledIn->FirstStatement() : nullptr;
    while (first && first->Kind() == StmtKindConstructor) first = first->Next();
    if (first != statement) {
        statement->Error(MsgError,
                         "a constructor invocation must be the first statement in a constructor");
        return 1;
    }
    // Recorded in the calling constructor, not in this one. MarkUsed, MarkUnused and
    // IsRecursiveConstructor then read it there to find the constructor invoked.
    calling->SetConstructorInvocation(statement);
    return 0;
}

// Follows the recorded invocations and answers true on meeting a constructor already on the path.
// If X invokes Y and Y invokes X, asking X marks X, then Y, and finds X marked. A loop further
// along the chain also counts, even if it does not include the starting constructor.
bool Method::IsRecursiveConstructor() {
    if (onPath) return true;
    Method* next = InvokedConstructor(constructorInvocation);
    // The walk stays within one class, since an invocation of a base constructor leads out of it
    // and ends the search.
    if (!next || next->OwnerClass() != ownerClass || !constructorInvocation ||
        constructorInvocation->Kind() != StmtKindCall)
        return false;
    onPath = true;
    const bool recursive = next->IsRecursiveConstructor();
    // Cleared on the way back, whatever the result, so the next query starts with no constructor
    // marked.
    onPath = false;
    return recursive;
}

// The statement is added to the body at the method's own line and replaces any invocation recorded
// before. Null is ignored and leaves the recorded one in place.
void Method::AddConstructorStatement(Statement* statement) {
    if (!statement) return;
    AddStatement(statement, line, body);
    constructorInvocation = statement;
}

// ---- Virtual slots ----

void Method::SetSlot(int32_t slot) {
    // Writes the slot into code that was emitted before the slot was known. The word stored is
    // twice the slot, so slot 3 is written as 6. The fixups stay in the list, so setting another
    // slot later patches the same places again.
    declaredSlot = slot;
    for (int32_t i = 0; i < slotFixups.Count(); i++) {
        auto* fixup = static_cast<TableFixup*>(slotFixups.GetAt(i));
        fixup->code->PutWord(fixup->position, static_cast<uint32_t>(slot) * 2);
    }
}

void Method::SetFinalSlot(uint32_t slot) {
    // Kept apart from the declared slot, and no code is patched here. The separate flag is needed
    // because slot 0 is a number like the others and cannot mean "not in the table".
    finalSlot = slot;
    inFinalTable = true;
}

void Method::AddSlotFixup(Code* code, uint32_t position) {
    // Only records the place; the word is written by the next SetSlot. The code object must still
    // exist then, because the record keeps a pointer to it. The record itself is freed by the
    // destructor.
    slotFixups.Add(new TableFixup{code, position});
}

void Method::SetCallObject(Expression* object, Class* explicitClass) {
    // Both pointers are kept as given, and the destructor above does not delete them.
    callObject = object;
    callClass = explicitClass;
}

// A call named with its class ("Base::Get", "_parent.Get") runs that class's method itself.
void Method::NoteCallName(const char* text) {
    // "Base::Get" sets callClass to the owner class, while a plain "Get" or a null text clears it.
    // This overwrites a class given earlier through SetCallObject, so the later of the two calls
    // decides.
    const bool named = text && (std::strstr(text, "::") || HasQualifierPrefix(text, "_parent"));
    callClass = named ? ownerClass : nullptr;
}
