// Method C and C++ text: names, types and parameter lists, the declarations in a class's
// text, the constructor, destructor and assignment bodies, the object argument of a call
// and the call through the dispatch macro.
#include "compiler/model/method.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/class.h"
#include "compiler/model/classhelper.h"
#include "compiler/model/classmember.h"
#include "compiler/model/objectref.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"

namespace {

constexpr uint32_t Indent1 = 1;

// Gives null both for a null procedure and for one that is not a method, so callers can test the
// result once. The cast is sound because Method reports SymMethod as its kind.
Method* MethodOf(Procedure* procedure) {
    return procedure && procedure->Kind() == SymMethod ? static_cast<Method*>(procedure) : nullptr;
}

// A variable an object expression names.
Variable* VariableOf(Expression* object) {
    return object ? AsVariable(object->GetSymbol()) : nullptr;
}

}  // namespace

// ---- Names and types ----

const char* Method::CPrefix() const {
    // The order of these tests matters. A Static method of an external class takes the external
    // scope as its prefix, and only then do the other external and C++ methods get an empty one.
    // What remains is C text, where a special method gets "vc_" and an ordinary one "vf_".
    if (ownerClass && ownerClass->IsExternal() && IsStatic())
        return ownerClass->ExternalScope() ? ownerClass->ExternalScope() : "";
    if (ownerClass && (ownerClass->IsExternal() || ownerClass->IsCpp())) return "";
    return specialKind != SpecialNone ? "vc_" : "vf_";
}

const char* Method::NamespacePrefix(uint32_t flagBits) const {
    if (ownerClass && !ownerClass->IsCpp()) return ownerClass->NamespacePrefix(flagBits);
    return Procedure::NamespacePrefix(flagBits);
}

void Method::EmitCName(CodeGen* gen, Code* out, uint32_t flagBits) {
    if (!out) return;
    if (ownerClass && ownerClass->IsCpp()) {
        // Only a Static method is qualified with its class here. A call through an object has its
        // qualifier written before the name by WriteCppQualifier.
        if (IsStatic()) {
            ownerClass->EmitCName(gen, out, 0);
            out->Append("::");
        }
        out->Append(NameBody());
        return;
    }
    Procedure::EmitCName(gen, out, flagBits);
}

// Returns a newly made string that the caller must release, as WriteCppDeclaration does through
// OwnedStr. The name is produced with a null generator, so the EmitCName functions reached from
// here must work without one.
char* Method::CNameString() {
    if (!ownerClass || !ownerClass->IsCpp()) {
        Code text(CodeTypeC);
        EmitCName(nullptr, &text, 0);
        return text.CopyString(0, text.Size());
    }
    switch (specialKind) {
    case SpecialCreate:
    case SpecialDestroy: {
        // Named as the class is declared.
        Code text(CodeTypeC);
        if (specialKind == SpecialDestroy) text.Append("~");
        ownerClass->EmitCName(nullptr, &text, 0);
        return text.CopyString(0, text.Size());
    }
    case SpecialAssign: return StrDupN("operator=");
    default: return StrDupN(NameBody());
    }
}

void Method::EmitCType(CodeGen* gen, Code* out) {
    if (!out) return;
    if (ownerClass && ownerClass->IsCpp()) {
        // C++ constructors and destructors have no return type, so nothing is written. An
        // assignment returns a reference to its class, which matches the "return(*this)" that
        // MoveAssignBody puts at the end of the body.
        if (specialKind == SpecialCreate || specialKind == SpecialDestroy) return;
        if (specialKind == SpecialAssign) {
            ownerClass->EmitCName(gen, out, 0);
            out->Append("&");
            return;
        }
    }
    Procedure::EmitCType(gen, out);
}

void Method::EmitParamList(CodeGen* gen, Code* out, Parameter* first, uint32_t mode) {
    if (!(ownerClass && ownerClass->IsCpp() && specialKind == SpecialAssign)) {
        Procedure::EmitParamList(gen, out, first, mode);
        return;
    }
    // The first parameter is the hidden object, which C++ passes by itself, so the list starts
    // from the second. For a class X the result is "(const X& name)", or "(const X&)" when only
    // types are wanted.
    Parameter* source = first ? first->Next() : nullptr;
    out->Append("(const ");
    ownerClass->EmitCName(gen, out, 0);
    out->Append("&");
    if (source && !(mode & CHeadTypeOnly)) {
        out->Append(" ");
        source->EmitCName(gen, out, 0);
    }
    out->Append(")");
}

// The function type with "(*)" in the name's place: the macro's cast of a table entry.
void Method::WritePointerType(CodeGen* gen, Code* out) {
    WriteDefinitionHead(gen, out, "(*)", CHeadTypeOnly, nullptr);
}

// ---- Declarations ----

void Method::WritePrototype(CodeGen* gen, Code* out, int32_t flag) {
    // Only the definition of a C++ constructor whose class has a base goes on to the initializer
    // below. Prototypes and everything else are complete after the Procedure version.
    if (!ownerClass || !ownerClass->IsCpp() || !(flag & CHeadDefinition) ||
        specialKind != SpecialCreate || !ownerClass->Base()) {
        Procedure::WritePrototype(gen, out, flag);
        return;
    }
    // A C++ constructor of a derived class hands its arguments to the base's.
    Procedure::WritePrototype(gen, out, flag);
    out->Append(" : ");
    ownerClass->Base()->EmitCName(gen, out, 0);
    out->Append("(");
    // Without a constructor statement the parentheses stay empty, giving " : Base()". With one,
    // its arguments are written in order, as in " : Base(a, b)".
    if (constructorInvocation && constructorInvocation->Kind() == StmtKindConstructor) {
        ExprList* args = static_cast<Constructor*>(constructorInvocation)->Arguments();
        for (int32_t i = 0; args && i < args->Count(); i++) {
            if (i) out->Append(", ");
            args->GetExpr(i)->GenerateCode(gen, DtypeAny, out, 0);
        }
    }
    out->Append(")");
}

// A method written in the class's text when it is used (or kept), in the pass of its
// privacy; a method in the final table also gets its dispatch macro.
void Method::WriteDeclarations(CodeGen* gen, Code* out, uint32_t flagBits, Code* macros) {
    const bool keepAll = !(BlockOptionBits() & OptUnreferencedCode);
    // Walks the overload chain from this method onwards, so it should be called on the first
    // overload to cover them all.
    for (Method* m = this; m; m = static_cast<Method*>(m->NextOverload())) {
        const bool wanted = m->IsReferenced() || m->IsKept() || keepAll;
        // An abstract method that is not called gets no prototype even when unreferenced code is
        // kept. EmitBraced leaves out its body under the same condition, and the two must agree.
        if (!wanted || (m->IsAbstract() && !m->Called())) continue;
        const bool hidden = (m->Flags() & SymPrivate) || ownerClass->IsPrivate();
        // Two passes write each wanted method once. With DefExtern set the hidden methods are
        // skipped, and without it the visible ones are. A private class hides all its methods.
        if (((flagBits & DefExtern) != 0) == hidden) continue;
        m->WritePrototype(gen, out, CHeadPrototype);
        if (m->InFinalTable() && macros) ownerClass->WriteDispatchMacro(gen, macros, m);
    }
}

void Method::WriteCppDeclaration(CodeGen* gen, Code* out, int32_t indent, bool definition) {
    if (specialKind == SpecialDestroy) return;
    // A count of one means only the hidden object parameter, so a constructor without arguments of
    // its own is not written here.
    if (specialKind == SpecialCreate && ParamCount() <= 1) return;
    out->Indent(static_cast<uint32_t>(indent));
    // "static", "virtual" and "= 0" belong only to the declaration inside the class, so each is
    // left out when the definition flag is set.
    if (!definition && IsStatic()) out->Append("static ");
    if (!definition && IsVirtual()) out->Append("virtual ");
    if (specialKind != SpecialCreate) {
        EmitCType(gen, out);
        out->Append(" ");
    }
    if (definition) {
        ownerClass->EmitCName(gen, out, 0);
        out->Append("::\n");
    }
    OwnedStr name(CNameString());
    out->Append(name.get());
    EmitParamList(gen, out, FirstParam(), generatedMethod ? CHeadTypeOnly : 0);
    if (!definition && IsAbstract()) out->Append(" = 0");
    out->Append(";\n");
}

// ---- Bodies ----

void Method::EmitBraced(CodeGen* gen, Code* out) {
    // Must match the test in WriteDeclarations: a body without its prototype, or the reverse,
    // would leave the C text inconsistent.
    if (IsAbstract() && !called) return;
    Procedure::EmitBraced(gen, out);
}

void Method::EmitOpenBrace(CodeGen* gen, Code* out) {
    Procedure::EmitOpenBrace(gen, out);
    if (ownerClass && specialKind == SpecialCreate)
        ownerClass->EmitConstructorPrologue(gen, out, this);
    if (mixinMember && !ownerClass->IsCpp()) {
        // The including object lies before the included class's member.
        Class* included = mixinMember->MemberClass();
        // The macro lets the body use the including object's usual name although the function
        // receives a pointer to the included part. If the member lies at offset 16 and the pointer
        // is 0x1010, the name stands for 0x1000. EmitCloseBrace removes the macro under the same
        // condition.
        out->Printf("#define %s ((", ownerClass->ObjectName());
        ownerClass->EmitCName(gen, out, 0);
        out->Printf(" *)((uint8_t *)%s - offsetof(", included->ObjectName());
        ownerClass->EmitCName(gen, out, 0);
        out->Append(", ");
        mixinMember->EmitCName(gen, out, 0);
        out->Append(")))\n");
    }
}

void Method::EmitCloseBrace(CodeGen* gen, Code* out) {
    if (ownerClass && specialKind == SpecialDestroy) {
        ownerClass->EmitSpecialEpilogue(gen, out, this);
        // The epilogue has just lengthened the body, so its size is measured again, before the
        // closing brace is written.
        codeSize = out->Size() - codeStart;
    }
    if (mixinMember && !ownerClass->IsCpp()) out->Printf("#undef %s\n", ownerClass->ObjectName());
    Procedure::EmitCloseBrace(gen, out);
}

uint32_t Method::EmitCode(CodeGen* gen, Code* out) {
    // Read before the call, because Procedure::EmitCode may set the flag. A later call that finds
    // the code already generated must not move the body a second time, or the guard itself would
    // be wrapped in another one.
    const bool first = !generated;
    const uint32_t size = Procedure::EmitCode(gen, out);
    // The body moves once, when it is first written.
    if (!first || !generated || specialKind != SpecialAssign || !WritesC(gen)) return size;
    Code* target = out ? out : &code;
    MoveAssignBody(gen, target);
    // The size returned by Procedure::EmitCode is out of date once the body has been rewritten, so
    // the buffer is measured again.
    return target->Size();
}

// An assignment becomes a guarded call of a function that holds its body, so that an
// object assigned to itself stays as it is.
void Method::MoveAssignBody(CodeGen* gen, Code* out) {
    const uint32_t closing = 2;  // "}\n"
    // Text shorter than the body start plus the closing brace holds no complete body, and the
    // subtraction below would wrap around.
    if (!ownerClass || !out || out->Size() < codeStart + closing) return;
    Code former(out->codeType);
    // The body must be saved before the buffer is cut back. A generated assignment gets member
    // assignments instead. Otherwise the text between the braces is copied: with a size of 120 and
    // a start of 40, that is 120 - 2 - 40 = 78 bytes.
    if (generatedMethod)
        ownerClass->EmitMemberAssignments(Indent1, gen, &former, this);
    else
        former.AppendRange(out, codeStart, out->Size() - closing - codeStart);
    Parameter* object = FirstParam();
    Parameter* source = object ? object->Next() : nullptr;
    Code names(out->codeType);
    if (object) object->EmitCName(gen, &names, 0);
    // Both names share one buffer, and this marks where the second begins. With "_this" and "src"
    // the split is 5 and the total 8, so the second string takes 3 bytes from position 5.
    const uint32_t split = names.Size();
    if (source) source->EmitCName(gen, &names, 0);
    const std::string o(reinterpret_cast<const char*>(names.data), split);
    const std::string r(reinterpret_cast<const char*>(names.data) + split, names.Size() - split);
    const bool cpp = ownerClass->IsCpp();
    Code function(out->codeType);
    // An empty body gets neither a function nor a call to it. Only the guard and any base
    // assignment remain.
    if (former.Size()) {
        Code head(out->codeType);
        if (cpp) {
            head.Append("void ");
            ownerClass->EmitCName(gen, &head, 0);
            head.Append("::\nassign(const ");
            ownerClass->EmitCName(gen, &head, 0);
            head.Printf("& %s)", r.c_str());
        } else {
            head.Append("static void ");
            ownerClass->EmitCName(gen, &head, 0);
            head.Append("__assignProc");
            EmitParamList(gen, &head, object, 0);
            Code prototype(out->codeType);
            prototype.AppendCode(&head, 0);
            prototype.Append(";\n\n");
            // The C function is written after its caller, so its prototype goes in front. The
            // insertion moves everything behind it, and codeStart must move by the same amount or
            // the cut below would fall in the wrong place.
            out->Insert(&prototype, 0);
            codeStart += prototype.Size();
        }
        function.AppendCode(&head, 0);
        function.Append("\n{\n");
        function.AppendCode(&former, 0);
        function.Append("}\n");
    }
    // Keeps the head and opening brace, and drops the old body with its closing brace.
    out->length = codeStart;
    Class* base = ownerClass->Base();
    out->Indent(Indent1);
    // In C++ the source is a reference, so its address is compared with "this". In C both names
    // are pointers and are compared directly. The C++ format uses only the first of the two
    // arguments.
    out->Printf(cpp ? "if (this != &%s)\n" : "if (%s != %s)\n", cpp ? r.c_str() : o.c_str(),
                r.c_str());
    out->Indent(Indent1);
    out->Append("{\n");
    if (cpp && base) {
        out->Indent(Indent1 + 1);
        base->EmitCName(gen, out, 0);
        out->Printf("::operator=(%s);\n", r.c_str());
    } else if (Method* baseAssign = base ? base->AssignMethod(false) : nullptr) {
        // The C form calls the base's assignment only if there is one, casting both pointers to
        // the base class. The base part is assigned before the class's own members.
        out->Indent(Indent1 + 1);
        baseAssign->EmitCName(gen, out, 0);
        out->Append("((");
        base->EmitCName(gen, out, 0);
        out->Printf(" *)%s, (", o.c_str());
        base->EmitCName(gen, out, 0);
        out->Printf(" *)%s);\n", r.c_str());
        // This call is written as plain text, so it has to be recorded by hand.
        AddCall(baseAssign);
    }
    if (function.Size()) {
        out->Indent(Indent1 + 1);
        if (cpp) {
            out->Printf("assign(%s);\n", r.c_str());
        } else {
            ownerClass->EmitCName(gen, out, 0);
            out->Printf("__assignProc(%s, %s);\n", o.c_str(), r.c_str());
        }
    }
    out->Indent(Indent1);
    out->Append("}\n");
    if (cpp) {
        out->Indent(Indent1);
        // Placed after the guarded block, so that assigning an object to itself also returns it.
        out->Append("return(*this);\n");
    }
    // Measured before the closing brace, so neither the brace nor the function appended below
    // counts as part of this body.
    codeSize = out->Size() - codeStart;
    out->Append("}\n");
    if (function.Size()) {
        out->Append("\n");
        out->AppendCode(&function, 0);
    }
}

// ---- Calls ----

// The object argument: "&object" for an object of its own, the pointer otherwise, cast
// to the method's class or reached through the member of an included class.
void Method::WriteObjectArgument(CodeGen* gen, Code* out, Procedure* caller) {
    if (ownerClass && ownerClass->IsCpp()) return;
    Code object(CodeTypeC);
    Variable* variable = callObjectVariable ? callObjectVariable : VariableOf(callObject);
    Class* objectClass = nullptr;
    // The object is looked for in a fixed order: the call's expression, then a variable set for
    // the call, then the calling method's own object. A caller that is no method has none to
    // offer, and that ends in an internal error.
    if (callObject) {
        callObject->GenerateCode(gen, DtypeRef, &object, 0);
        objectClass = Class::ClassOfExpr(callObject);
    } else if (variable) {
        variable->Emit(gen, &object, true);
        objectClass = dynamic_cast<Class*>(variable->GetUserType(true));
    } else {
        Method* calling = MethodOf(caller);
        Variable* own = calling ? calling->ObjectParameter() : nullptr;
        if (!own) ThrowInternal("missing object reference ");
        own->EmitCName(gen, &object, 0);
        objectClass = dynamic_cast<Class*>(own->GetUserType(true));
    }
    // The buffer is read as a C string from here on, so it needs a terminating zero and must not
    // grow afterwards.
    object.Terminate(0);
    const char* text = reinterpret_cast<const char*>(object.data);
    if (MixinMember* via = IncludedPart(objectClass)) {
        out->Append("&(");
        out->Append(text);
        out->Append(")->");
        // Adds one "bc." for each step up from the object's class to the class that holds the
        // member. Two levels below it, the result is "&(obj)->bc.bc.member".
        for (Class* c = objectClass; c && c != via->OwnerClass(); c = c->Base()) out->Append("bc.");
        via->EmitCName(gen, out, 0);
        return;
    }
    // The cast is written only when the object's class is known and differs from the expected one.
    if (objectClass && objectClass != ObjectClass()) {
        out->Append("(");
        ObjectClass()->EmitCName(gen, out, 0);
        out->Append(" *)");
    }
    out->Append(text);
}

// A method of a C++ class called through an object: "(address)->".
void Method::WriteCppQualifier(CodeGen* gen, Code* out) {
    Variable* variable = callObjectVariable ? callObjectVariable : VariableOf(callObject);
    // Without an object nothing is written, and the bare name then refers to the current C++
    // object.
    if (!callObject && !variable) return;
    out->Append("(");
    if (callObject)
        callObject->GenerateCode(gen, DtypeRef, out, 0);
    else
        variable->Emit(gen, out, true);
    out->Append(")->");
}

// Writes the start of a call up to the object argument and leaves the parenthesis open for the
// remaining arguments. A known target is called by name; otherwise the call goes through the
// dispatch macro.
void Method::EmitCCallTarget(CodeGen* gen, Code* out, Procedure* caller) {
    Method* direct = DirectTarget(caller);
    // A method of an included class reached through its member: the member's own entry.
    if (!direct && mixinClass)
        if (MixinMember* via = IncludedPart(CallObjectClass(caller)))
            direct = via->OverrideAt(this);
    // Neither kind takes an object argument in the parentheses: a Static method has none to pass,
    // and a C++ method gets it through the qualifier.
    if (IsStatic() || (ownerClass && ownerClass->IsCpp())) {
        if (!IsStatic()) WriteCppQualifier(gen, out);
        EmitCName(gen, out, 0);
        out->Append("(");
        return;
    }
    if (direct) {
        direct->EmitCName(gen, out, 0);
        out->Append("(");
        EmitObjectArg(gen, out, caller, nullptr);
        if (caller) caller->AddCall(direct);
        return;
    }
    Compiler* compiler = GetCompiler();
    if (!compiler) ThrowInternal("missing compiler data");
    // The call's mark number names the methods the table can reach here.
    const int32_t mark = compiler->AddIndirectCallTargets(ownerClass->SlotOverrides(declaredSlot));
    // The macro takes the mark as its first argument and the object after it, so a mark of 7
    // starts the call as "v_name(7, object".
    out->Append("v_");
    EmitCName(gen, out, 0);
    out->Printf("(%u, ", static_cast<uint32_t>(mark));
    EmitObjectArg(gen, out, caller, nullptr);
}
