// Variables of class types (objects): the check of their class, the choice of their
// constructors, their use marking, and their construction, table-pointer set-up and
// destruction.
#include "compiler/model/variable.h"

#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/class.h"
#include "compiler/model/classmember.h"
#include "compiler/model/method.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"

namespace {

// A null method counts as not public, so a caller can pass the result of a constructor lookup
// straight in. A class without a default constructor and one whose default constructor is hidden
// then get the same message.
bool IsPublicMethod(const Method* method) { return method && (method->Flags() & SymPublic); }

// A number, a String or a Boolean is never the value of a whole structure or object.
bool IsScalarValue(int32_t type) {
    // The first test is a range, so it depends on the order of the Dtype constants: a type placed
    // between DtypeBool and DtypeNibble becomes a scalar here, and CheckAggregateAssignment then
    // refuses its values.
    return (type >= DtypeBool && type <= DtypeNibble) || type == DtypeIntegral || type == DtypeReal;
}

}  // namespace

// ---- Check ----

// A class object needs a class of its own kind of module, and gets the references of its
// members; an abstract class has no objects of its own.
int32_t Variable::ResolveClassType() {
    // The class link is cleared and the type made undefined before the error is returned.
    // CheckConstruction then sees a type other than DtypeClass and adds no second error about
    // constructors.
    if (LanguageMode() != LangVandrel) {
        typeLinks.Set(&TypeLinks::classType, static_cast<Class*>(nullptr));
        dataType = DtypeUndefined;
        return Fail("'Class' type is only available in Vandrel language mode");
    }
    valueTracked = false;
    int32_t errors = 0;
    const int32_t kind = Kind();
    // The missing member table is the condition for building one, so a repeated check neither
    // rebuilds the table nor counts the errors of its members twice. Members of classes and
    // structures get no table here.
    if (ClassType() && !MemberTable() && kind != SymClassMember && kind != SymStructMember) {
        SetMemberTable(ClassType()->BuildMemberRefs(this));
        // The members behind a reference are checked as they are named: the object it
        // points at may hold a reference to its own class.
        for (Symbol* s = MemberTable() && !(flags & VarByRef) ? MemberTable()->Head() : nullptr; s;
             s = s->NextInTable())
            errors += s->Check();
    }
    if (!ClassType() || !(ClassType()->Flags() & ClassAbstract) || IsBased()) return errors;
    // What passes here makes no object of its own: a variable that is a reference, a class
    // reference, a parameter, or a class member that is a reference or a MixinMember. A plain
    // variable of an abstract class falls through to the error below.
    const bool reference = (flags & VarByRef) != 0;
    if ((kind == SymVariable && reference) || kind == SymClassRef || kind == SymParameter ||
        (kind == SymClassMember && (reference || dynamic_cast<MixinMember*>(this))))
        return errors;
    return errors + Fail("\"%s\", cannot instantiate object of abstract class \"%s\"", Name(),
                         ClassType()->Name());
}

// The constructors of an object: named by its initializer, per element of an array, or
// the class's default constructor, which must then be public.
int32_t Variable::CheckConstruction() {
    // The choice runs once, since ChooseConstructors sets the flag. An object with an
    // initialization statement is passed over.
    if (constructionChecked || dataType != DtypeClass || InitStatement()) return 0;
    return ChooseConstructors();
}

int32_t Variable::ChooseConstructors() {
    // The flag is set before the tests, so a variable without a class or a block is not tried
    // again by CheckConstruction. From here there are three ways: a single initializer, a list
    // with one initializer for each leading element, or the default constructor.
    constructionChecked = true;
    if (!ClassType() || !block) return 0;
    Method* chosen = nullptr;
    ExprList* args = nullptr;
    if (initValue) {
        int32_t errors = ClassType()->FindConstructor(initValue, block, line, chosen, args);
        // FindConstructor reports through its error count and fills chosen and args. The pair is
        // recorded before the test for a public method, so a hidden constructor is still stored,
        // with its error counted. Without an error and without a choice nothing is recorded, and
        // EmitConstruction falls back to the class's general construction.
        if (!errors && chosen) {
            VarRareFields& r = rareVar.Own();
            r.constructor = chosen;
            r.constructorArgs = args;
            if (!IsPublicMethod(chosen))
                errors += Fail(
                    "\"%s\" cannot instantiate object of class \"%s\" since the "
                    "specified constructor is not public",
                    Name(), ClassType()->Name());
        }
        return errors;
    }
    if (initList) return CheckElementConstructors();
    // A based variable is not held to the rule about the default constructor, which matches
    // EmitConstruction: it emits no default construction for one.
    if (IsBased() || !identifierCheck) return 0;
    if (!IsPublicMethod(ClassType()->DefaultConstructor(false)))
        return Fail(
            "\"%s\", cannot instantiate object of class \"%s\" this way since it has no "
            "public default constructor",
            Name(), ClassType()->Name());
    return 0;
}

int32_t Variable::CheckElementConstructors() {
    int32_t errors = 0;
    const uint32_t elements = ElementCount();
    auto given = static_cast<uint32_t>(initList->Count());
    // Too many values give one error, and the count is then cut to the element count so that the
    // loop stays inside the array. Five values for three elements report once and check the first
    // three.
    if (given > elements) {
        errors += Fail("too many initialization values for \"%s\", element count is %u", Name(),
                       elements);
        given = elements;
    }
    for (uint32_t n = 0; n < given; n++) {
        Method* chosen = nullptr;
        ExprList* args = nullptr;
        const int32_t found = ClassType()->FindConstructor(
            static_cast<Expression*>(initList->GetAt(static_cast<int>(n))), block, line, chosen,
            args);
        errors += found;
        // An element that fails does not end the loop, so the errors of later elements are
        // reported in the same pass.
        if (found || !chosen) continue;
        if (!IsPublicMethod(chosen)) {
            errors += Fail(
                "\"%s\" element %u, cannot instantiate object of class \"%s\" since "
                "the specified constructor is not public",
                Name(), n + 1, ClassType()->Name());
            continue;
        }
        // After the first error nothing more is stored, but the checks go on. The two lists grow
        // together, so entry i of one belongs to entry i of the other; EmitConstruction throws if
        // their counts differ. An argument entry may be null.
        if (errors) continue;
        VarRareFields& r = rareVar.Own();
        if (!r.elementConstructors) r.elementConstructors = new ObjPtrList();
        if (!r.elementArgs) r.elementArgs = new ObjPtrList();
        r.elementConstructors->Add(chosen);
        r.elementArgs->Add(args);
    }
    // Elements without a value need a public default constructor; a full list does not. The
    // messages count from 1: with five elements and three values they name elements 4 to 5, with
    // four values element 5 alone.
    if (given >= elements || IsPublicMethod(ClassType()->DefaultConstructor(false))) return errors;
    if (elements - given == 1)
        return errors + Fail(
                            "\"%s\" element %u, cannot instantiate object of class \"%s\" "
                            "since the default constructor is not public",
                            Name(), given + 1, ClassType()->Name());
    return errors + Fail(
                        "\"%s\" elements %u to %u, cannot instantiate object of class \"%s\" "
                        "since the default constructor is not public",
                        Name(), given + 1, elements, ClassType()->Name());
}

// An object is assigned an object of its own class; the class's assignment method checks
// the rest.
int32_t Variable::CheckAggregateAssignment(int32_t leftType, Expression* value, Block* scope,
                                           uint32_t atLine, const char* leftName) {
    auto conflict = [&]() {
        return FailAt(scope, atLine, "assignment type conflict; left:%s, right:%s", leftName,
                      value->TypeName(0));
    };
    if (value->Kind() != ExprKindTerm || IsScalarValue(value->DataType())) return conflict();
    // The symbol behind the term may not be a variable; its user type is then null and the
    // comparison below is skipped. Where both types are known they are compared by identity, so
    // two types with the same members still conflict.
    auto* right = AsVariable(value->GetSymbol());
    UserType* leftUser = GetUserType(true);
    UserType* rightUser = right ? right->GetUserType(true) : nullptr;
    if (leftUser && rightUser && leftUser != rightUser)
        return FailAt(scope, atLine, "assignment type conflict; left:%s, right:%s",
                      leftUser->Name(), rightUser->Name());
    if (leftType == DtypeClass && ClassType()) return ClassType()->CheckAssignMethod();
    return 0;
}

// ---- Use ----

// An object in use keeps its class, its constructors and its destructor in use.
void Variable::MarkObjectUse(bool used) {
    const VarRareFields& r = rareVar.Read();
    auto mark = [used](Symbol* s) {
        if (s) s->MarkUse(used);
    };
    mark(ClassType());
    // The class stands in for a constructor that was not chosen, as it does for a missing
    // destructor below, so this line makes one mark either way. Marking and unmarking walk the
    // same symbols, so the recorded constructors should not change between the two.
    mark(r.constructor ? static_cast<Symbol*>(r.constructor) : ClassType());
    if (r.constructorArgs) {
        if (used)
            r.constructorArgs->ReferenceSymbols(true, block);
        else
            r.constructorArgs->ReleaseSymbols();
    }
    for (int32_t i = 0; r.elementConstructors && i < r.elementConstructors->Count(); i++)
        mark(static_cast<Symbol*>(r.elementConstructors->GetAt(i)));
    // In an array the default constructor is in use as soon as one element lacks a chosen one:
    // three chosen for five elements mark it, five for five do not. A single object uses it when
    // no constructor was chosen.
    const int32_t chosen = r.elementConstructors ? r.elementConstructors->Count() : 0;
    if (dimensionCount && static_cast<uint32_t>(chosen) < ElementCount())
        mark(ClassType()->DefaultConstructor(false));
    if (!r.constructor && !dimensionCount) mark(ClassType()->DefaultConstructor(false));
    Method* destroy = ClassType()->Destructor(false);
    mark(destroy ? static_cast<Symbol*>(destroy) : ClassType());
}

// The initial values a statement gives a frame-based object are its constructors.
void Variable::TakeObjectInitializers(ObjPtrList* values) {
    if (!values || values->Count() == 0) return;
    // An array hands over the whole list, to be matched element by element in
    // CheckElementConstructors, so the list must not be deleted here.
    if (dimensionCount) {
        SetInitList(values);
        return;
    }
    SetInitValue(static_cast<Expression*>(values->GetAt(0)));
    // Slot 0 is emptied because the variable now holds that value. A single object uses one
    // initializer, so the remaining values and the list itself are deleted.
    values->SetAt(0, nullptr);
    for (int32_t i = 1; i < values->Count(); i++) delete static_cast<Expression*>(values->GetAt(i));
    delete values;
}

// The call flow of each chosen constructor for its arguments.
void Variable::FlowConstructors(Procedure* caller, Statement* statement) {
    // Only constructors recorded by the check are followed here; elements left to the default
    // constructor add nothing to the flow.
    const VarRareFields& r = rareVar.Read();
    if (r.constructor) r.constructor->CallFlow(nullptr, r.constructorArgs, caller, statement, true);
    for (int32_t i = 0; r.elementConstructors && i < r.elementConstructors->Count(); i++)
        static_cast<Procedure*>(r.elementConstructors->GetAt(i))
            ->CallFlow(nullptr,
                       r.elementArgs ? static_cast<ExprList*>(r.elementArgs->GetAt(i)) : nullptr,
                       caller, statement, true);
}

void Variable::FinishObject() {
    const VarRareFields& r = rareVar.Read();
    // The recorded constructors and arguments are finished before the class is looked at. A
    // constructor named by three elements gets three Finish calls, and the default constructor
    // gets one from each object of the class, so Finish has to bear repetition.
    if (r.constructor) r.constructor->Finish();
    if (r.constructorArgs) r.constructorArgs->MarkUsage(0);
    for (int32_t i = 0; r.elementConstructors && i < r.elementConstructors->Count(); i++)
        static_cast<Symbol*>(r.elementConstructors->GetAt(i))->Finish();
    for (int32_t i = 0; r.elementArgs && i < r.elementArgs->Count(); i++)
        if (auto* args = static_cast<ExprList*>(r.elementArgs->GetAt(i))) args->MarkUsage(0);
    if (!ClassType()) return;
    if (Method* construct = ClassType()->DefaultConstructor(false)) construct->Finish();
    if (Method* destroy = ClassType()->Destructor(false)) destroy->Finish();
}

// ---- Code ----

// Mode 0 set-up, 1 clearing (frame objects), 2 destruction.
void Variable::EmitConstruction(CodeGen* gen, Code* out, int32_t mode) {
    if (!ClassType() || !gen || !out) return;
    if (ClassType()->IsCpp()) return;
    // C output can name the object, but TQVM code needs its address, so nothing is emitted while
    // that is unknown. Modes 0 and 1 take the same path from here on; only destruction differs,
    // and it does not depend on which constructor was chosen.
    if (!WritesC(gen) && !AddressKnown()) return;
    if (mode == 2) {
        if (ClassType()->Destructor(false)) ClassType()->EmitDestroyVariable(gen, out, this);
        return;
    }
    const VarRareFields& r = rareVar.Read();
    if (r.constructor) {
        ClassType()->EmitConstructorCall(gen, out, this, static_cast<Method*>(r.constructor),
                                         r.constructorArgs, 0);
        return;
    }
    if (r.elementConstructors) {
        if (!r.elementArgs || r.elementArgs->Count() != r.elementConstructors->Count())
            ThrowInternal("unexpected constructor data");
        const int32_t given = r.elementConstructors->Count();
        // With two recorded constructors in an array of five, elements 0 and 1 get their own calls
        // and EmitConstruct is given 2 as its start. It is called for a full list too, so it must
        // accept a start equal to the element count.
        for (int32_t i = 0; i < given; i++)
            ClassType()->EmitConstructorCall(
                gen, out, this, static_cast<Method*>(r.elementConstructors->GetAt(i)),
                static_cast<ExprList*>(r.elementArgs->GetAt(i)), static_cast<uint32_t>(i));
        ClassType()->EmitConstruct(gen, out, this, static_cast<uint32_t>(given));
        return;
    }
    if (!IsBased()) ClassType()->EmitConstruct(gen, out, this, 0);
}

// The table pointers, then the constructors, unless a statement constructs the object.
void Variable::EmitObjectSetUp(CodeGen* gen, Code* out, int32_t mode) {
    // The class is used below without a test, so callers must check it first, as EmitInit and
    // EmitClear do. The table pointers are set even for an object that a statement constructs
    // later.
    if (IsBased() || !IsReferenced()) return;
    ClassType()->EmitVtblInitCall(gen, out, this);
    if (!InitStatement()) EmitConstruction(gen, out, mode);
}
