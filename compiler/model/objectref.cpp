// The object parameter of methods and class helpers, and the Constructor statement that
// calls a base class's constructor with the arguments a constructor's head gives.
#include "compiler/model/objectref.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/method.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"

// ---- ObjectRef ----

ObjectRef::ObjectRef(Class* owner, Module* module)
    : Parameter(ObjectParamName, DtypeUserType, PassByRef, false, nullptr, module),
      ownerClass(owner) {
    // EmitSpecialCall tests this mark with IsObjectParam. Although the object is passed by
    // reference, a base constructor called on it then takes the plain call sequence and not the
    // branch for reference variables, which would also set the table pointer.
    SetObjectParam(true);
    // With an owner, the class replaces the general user type handed to Parameter above. Without
    // one that general type stays, and EmitCName falls back to the parameter's own name.
    if (owner) {
        SetClass(owner);
        SetUserType(owner);
        dataType = DtypeClass;
    }
    SetIdentifierCheck(false);
}

ObjectRef::~ObjectRef() = default;

void ObjectRef::EmitCName(CodeGen* gen, Code* out, uint32_t flags) {
    if (!out) return;
    if (ownerClass) {
        out->Append(ownerClass->ObjectName());
        return;
    }
    Parameter::EmitCName(gen, out, flags);
}

// The object parameter is the class's own: none of the parameter checks apply.
int32_t ObjectRef::Check() {
    if (CheckDone()) return 0;
    // Symbol::Check is called by name to pass over the checks of the classes in between. MarkUsed
    // then counts the object as used even when the method's body never mentions it.
    Symbol::Check();
    MarkUsed();
    return 0;
}

// An object parameter is written through its pointer.
void ObjectRef::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                   uint32_t offset) {
    if (IsBased() || WritesC(gen)) {
        Parameter::EmitVmStoreElement(gen, valueType, out, indexes, offset);
        return;
    }
    // What is left is TQVM code for an object that is not based: one instruction on the
    // parameter's own address. The value type, the indexes and the offset play no part in it.
    out->EmitOpWord(POPIR_W, Address());
}

void ObjectRef::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                            bool asAddress) {
    if (!WritesC(gen)) return;
    Parameter::EmitStrDesc(gen, out, indexes, qualifier, asAddress);
}

// ---- Procedure: the object parameter ----

Parameter* Procedure::AddObjectParameter(Symbol* ownerClass, bool atFront) {
    // A null symbol or one that is not a class gives null here, and the procedure gets no object
    // parameter. Null also comes back when AttachParameter refuses, so the result has to be
    // tested.
    auto* owner = dynamic_cast<Class*>(ownerClass);
    if (!owner) return nullptr;
    auto* object = new ObjectRef(owner, GetModule());
    return AttachParameter(object, atFront) ? object : nullptr;
}

// ---- Constructor ----

Constructor::Constructor(Block* scope, Class* owner, const char* text, ExprList* arguments)
    : Statement(scope),
      ownerClass(owner),
      name(text && *text ? StrDupN(text) : nullptr),
      args(arguments) {}

Constructor::~Constructor() {
    // The name is this statement's own copy and the argument list belongs to it as well. The
    // chosen constructor is a method found through the base class and is left alone.
    std::free(name);
    delete args;
}

// Takes a bare method name or one with a scope in front. For "Base::Make" the scope "Base" is
// compared with the base class's name, ignoring case, and "Make" must be the name of a
// constructor. Both parts are tested, so one name can yield two errors; a missing name passes.
int32_t Constructor::CheckName() {
    if (!name) return 0;
    const char* colons = std::strstr(name, "::");
    int32_t errors = 0;
    if (colons) {
        const std::string scope(name, static_cast<size_t>(colons - name));
        if (CompareNoCase(scope.c_str(), ownerClass->Base()->Name()) != 0)
            errors +=
                Error(MsgError, "\"%s\", the constructor class name must match the base class name",
                      name);
    }
    if (SpecialKindOf(colons ? colons + 2 : name) != SpecialCreate)
        errors += Error(MsgError, "invalid constructor method name \"%s\"", name);
    return errors;
}

// The three early returns protect the steps below: CheckName and ChooseConstructor use the base
// class, and the argument steps use the list, without testing for null again.
int32_t Constructor::Check() {
    Statement::Check();
    if (!ownerClass)
        return Error(MsgInternal, "missing class for \"%s\" constructor", name ? name : "");
    if (!ownerClass->Base())
        return Error(MsgInternal,
                     "invalid use of base class constructor parameters with no base class");
    if (!args)
        return Error(MsgInternal, "missing parameter list for \"%s\" constructor",
                     ownerClass->Name());
    int32_t errors = CheckName();
    args->SetContext(block, GetProcedure());
    errors += args->InferTypes(0);
    errors += args->CheckAll(0);
    // Overloads are chosen by the arguments, so a list with errors stops here and does not cause a
    // second, misleading message about candidates.
    if (errors) return errors;
    return ChooseConstructor();
}

// The buffer bounds only the module and line part, which snprintf cuts if the module name is very
// long. The description is appended separately and keeps its full length.
void Constructor::AppendCandidates(std::string& text, SymList& list) {
    for (int32_t i = 0; i < list.Count(); i++) {
        auto* candidate = static_cast<Procedure*>(list.At(i));
        Module* module = candidate->GetModule();
        char head[512];
        std::snprintf(head, sizeof head, "\n  module \"%s\", line %lu: ",
                      module && module->Name() ? module->Name() : "",
                      static_cast<unsigned long>(candidate->Line()));
        OwnedStr description(candidate->Describe(true, true));
        text += head;
        text += description.get();
    }
}

// The base class's constructor whose parameters take the arguments.
int32_t Constructor::ChooseConstructor() {
    Class* base = ownerClass->Base();
    const char* create = SpecialName(SpecialCreate);
    Symbol* found = base->Find(create);
    if (!found)
        return Error(MsgError, "base class \"%s\" has no explicit constructors", base->Name());
    // The kind must be tested before the cast to Method below.
    if (found->Kind() != SymMethod)
        return Error(MsgInternal, "unexpected type for constructor \"%s::%s\"", ownerClass->Name(),
                     create);
    SymList matching(false);
    SymList other(false);
    static_cast<Method*>(found)->SplitOverloads(&matching, &other, args);
    // Only a single match is accepted. With two matches the message lists those two; with none it
    // lists the overloads that were turned down.
    if (matching.Count() == 1) {
        constructor = static_cast<Method*>(matching.At(0));
        constructor->MarkUsed();
        return 0;
    }
    std::string text;
    if (matching.Count() > 1) {
        text = "ambiguous base class constructor invocation, candidates include:";
        AppendCandidates(text, matching);
    } else if (other.Count() == 0) {
        return Error(MsgInternal, "failed to find constructor for class \"%s\"", base->Name());
    } else {
        text = "no base class constructor matches the parameter list, available candidates:";
        AppendCandidates(text, other);
    }
    return Error(MsgError, "%s", text.c_str());
}

void Constructor::MarkUsage() {
    // The target is null until ChooseConstructor has succeeded, so a statement that failed its
    // check reserves nothing.
    if (!constructor) return;
    constructor->MarkUsed();
    constructor->Finish();
    if (!args) return;
    NoteStrTemps(static_cast<uint32_t>(constructor->StrTempsOfCall(args)));
    constructor->AllocArgTemps(this, args);
}

bool Constructor::SetFlow(int32_t state) {
    const bool result = Statement::SetFlow(state);
    // The call passes its flow on to the arguments, but the result stays that of the statement
    // itself.
    if (constructor) constructor->CallFlow(nullptr, args, GetProcedure(), this, true);
    return result;
}

void Constructor::OnReachable() {
    Statement::OnReachable();
    // With no chosen constructor, the base class's default one is counted instead. OnUnreachable
    // picks its target by the same rule, so that it withdraws the use that was added here.
    Method* target = constructor ? constructor
                                 : (ownerClass && ownerClass->Base()
                                        ? ownerClass->Base()->DefaultConstructor(false)
                                        : nullptr);
    if (target) target->MarkUsed();
    if (args) args->ReferenceSymbols(true, block);
}

void Constructor::OnUnreachable() {
    Statement::OnUnreachable();
    Method* target = constructor ? constructor
                                 : (ownerClass && ownerClass->Base()
                                        ? ownerClass->Base()->DefaultConstructor(false)
                                        : nullptr);
    if (target) target->MarkUnused();
    if (args) args->ReleaseSymbols();
}

void Constructor::Dump(FILE*, int32_t) {}

// The base constructor called on the calling constructor's object.
void Constructor::EmitCall(CodeGen* gen, Code* out) {
    if (!constructor || !out) return;
    // For a C++ class in C output nothing is written at this point.
    if (ownerClass->IsCpp() && WritesC(gen)) return;
    // Outside a method both the calling method and the object are null, and EmitSpecialCall then
    // throws an internal error unless the constructor is static.
    auto* calling = dynamic_cast<Method*>(GetProcedure());
    Variable* object = calling ? calling->ObjectParameter() : nullptr;
    constructor->EmitSpecialCall(gen, out, calling, line, args, object);
}
