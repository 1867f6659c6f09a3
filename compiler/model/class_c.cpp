// The C and C++ text of classes: the typedef of a C class with its static members, method
// prototypes and dispatch macros, the C++ class declaration, the constructor prologue and
// destructor epilogue, and the member-wise assignment of a generated "_Assign".
#include "compiler/model/class.h"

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
#include "compiler/model/objectref.h"
#include "compiler/model/progvar.h"
#include "compiler/routines/parameter.h"
#include "compiler/target/codegen.h"
#include "compiler/model/structhelper.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"

namespace {

// A value that is not exactly one of the three access bits, such as 0, gives null, and
// WriteAccessLabel then writes no label for it.
const char* AccessLabel(uint32_t access) {
    switch (access) {
    case SymPublic: return "public";
    case SymProtected: return "protected";
    case SymPrivate: return "private";
    default: return nullptr;
    }
}

// A label is written only where the access changes.
void WriteAccessLabel(CodeGen* gen, Code* out, uint32_t indent, uint32_t access,
                      uint32_t& current) {
    if (access == current) return;
    if (const char* label = AccessLabel(access)) {
        gen->EmitIndent(indent, out);
        out->Printf("%s:\n", label);
    }
    // The new access is remembered even when it has no label, so the next member with a known
    // access gets its label written again.
    current = access;
}

// A variable without dimensions counts as one element. Callers tell a single object from an array
// by comparing the result with 1.
uint32_t ElementCountOf(const Variable* v) { return v->DimensionCount() ? v->ElementCount() : 1; }

}  // namespace

// ---- Declarations ----

bool Class::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flagBits) {
    if (!gen || !out) return false;
    // The return value comes from comparing buffer sizes, so a pass that has nothing to write for
    // this class reports false without a flag from the writers.
    const uint32_t before = out->Size();
    if (IsCpp()) {
        // A C++ class is written in a declaration pass only, and just in the one that fits its
        // visibility. With DefExtern set a public class is written; with DefExternMember alone a
        // class that is not public is written. A pass with neither bit writes nothing.
        if ((flagBits & (DefExtern | DefExternMember)) &&
            ((flagBits & DefExtern) != 0) == (Visibility() == VisPublic))
            WriteCppDeclaration(level, gen, out, flagBits);
    } else {
        WriteCStruct(level, gen, out, flagBits);
    }
    return out->Size() != before;
}

// The nested types first, then the typedef, the static members and the method texts; in
// the definition pass the static members, the private methods and the tables.
void Class::WriteCStruct(int32_t level, CodeGen* gen, Code* out, uint32_t flagBits) {
    const bool declaration = (flagBits & (DefExtern | DefExternMember)) != 0;
    const auto indent = static_cast<uint32_t>(level);
    // One walk over the member table fills five buffers, because the order of the members in the
    // table is not the order the C text needs. The buffers are joined after the loop.
    Code types(out->codeType);
    Code members(out->codeType);
    Code statics(out->codeType);
    Code methods(out->codeType);
    Code macros(out->codeType);
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        switch (s->Kind()) {
        case SymClassMember:
            if (!declaration) break;
            static_cast<ClassMember*>(s)->WriteCDeclarator(level + 1, gen, &members, 0, nullptr);
            members.Append(";\n");
            break;
        case SymStruct:
        case SymEnum:
            // Nested types go to a buffer of their own that is written before the typedef, since C
            // needs a type declared before a member can use it by value.
            if (declaration) s->EmitCDefinition(level, gen, &types, DefExternMember);
            break;
        case SymMethod: {
            auto* method = static_cast<Method*>(s);
            // A generated assignment method gets no prototype until some code assigns objects of
            // the class. One written by the user passes this test and is declared in either case.
            if (method == assignMethod && !assignmentUsed && method->IsGenerated()) break;
            // The extern flag and the macro buffer are passed only in the declaration pass. In the
            // definition pass the flags are 0 and no dispatch macros are collected.
            method->WriteDeclarations(gen, &methods,
                                      declaration ? static_cast<uint32_t>(DefExtern) : 0u,
                                      declaration ? &macros : nullptr);
            break;
        }
        case SymVariable:
        case SymProgMem:
        case SymPersistent:
            // Unreferenced static members leave no text in either pass. A persistent one is also
            // left out of a declaration pass that carries DefDefinition as well.
            if (s->IsReferenced() &&
                !(declaration && s->Kind() == SymPersistent && (flagBits & DefDefinition)))
                s->EmitCDefinition(level, gen, &statics, declaration ? DefExtern : DefDefinition);
            break;
        default: break;
        }
    }
    if (declaration) {
        out->AppendCode(&types, 0);
        // A class whose objects point at objects of their own kind names itself by its tag.
        bool tagged = false;
        for (Symbol* s = memberTable->Head(); s && !tagged; s = s->NextInTable())
            tagged = s->Kind() == SymClassMember && static_cast<ClassMember*>(s)->PointsAtOwner();
        gen->EmitIndent(indent, out);
        out->Append("typedef struct");
        if (tagged) {
            // Inside the braces the typedef name does not exist yet, so a pointer to the same
            // class can be declared only through a struct tag. Other classes keep an untagged
            // struct.
            out->Append(" ");
            EmitCName(gen, out, 0);
        }
        out->Append("\n");
        gen->EmitIndent(indent, out);
        out->Append("{\n");
        // The base object must stay the first member. The constructor and destructor calls cast
        // the object pointer to a pointer to the base, which is valid in C only while both share
        // one address.
        if (base) {
            gen->EmitIndent(indent + 1, out);
            base->EmitCName(gen, out, 0);
            out->Append(" bc;\n");
        }
        out->AppendCode(&members, 0);
        gen->EmitIndent(indent, out);
        out->Append("} ");
        EmitCName(gen, out, 0);
        out->Append(";\n");
        // The helper prototypes are added to the buffer that already holds the method prototypes,
        // so they come out after those and before the macros.
        WriteHelperPrototypes(gen, &methods, false);
        out->AppendCode(&statics, 0);
        out->AppendCode(&methods, 0);
        out->AppendCode(&macros, 0);
        return;
    }
    // Definition pass: the prototypes of the private helpers precede WriteTableData, so the code
    // that follows finds them declared.
    out->AppendCode(&statics, 0);
    out->AppendCode(&methods, 0);
    WriteHelperPrototypes(gen, out, true);
    WriteTableData(gen, out);
}

// The helpers with code: the private ones where they are defined, the others in the
// declarations.
void Class::WriteHelperPrototypes(CodeGen* gen, Code* out, bool privateOnes) {
    // The entries of helperProcs may be null, and a helper that has no code or is not referenced
    // gets no prototype, so no name is declared without need.
    for (ClassHelperProc* helper : helperProcs) {
        if (!helper || !helper->HasCode() || !helper->IsReferenced()) continue;
        // The two calls divide the helpers without overlap: false selects those without SymPrivate
        // for the declaration pass, true selects the private ones for the definition pass.
        if (((helper->Flags() & SymPrivate) != 0) == privateOnes)
            helper->WritePrototype(gen, out, CHeadPrototype);
    }
}

// The tables of the class and its mixin members, and the bodies of its helpers.
void Class::WriteTableData(CodeGen*, Code* out) {
    // A class without virtual methods may have no table variable, yet its mixin members are still
    // asked for their data, as each of them has a table of its own.
    if (vtableVariable) out->AppendCode(vtableVariable->CodeBuffer(), 0);
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        static_cast<MixinMember*>(mixinMembers.At(i))->EmitTableData(out);
}

void Class::WriteCppDeclaration(int32_t level, CodeGen* gen, Code* out, uint32_t) {
    const auto indent = static_cast<uint32_t>(level);
    // With OptUnreferencedCode clear, unreferenced methods are declared too, and the copy
    // operations become public. With it set, methods must be referenced, kept or generated to
    // appear.
    const bool keepAll = !(BlockOptionBits() & OptUnreferencedCode);
    Code name(out->codeType);
    EmitCName(gen, &name, 0);
    name.Terminate(0);
    const std::string n(reinterpret_cast<const char*>(name.data), name.Size());
    gen->EmitIndent(indent, out);
    out->Printf("class %s", n.c_str());
    if (base) {
        out->Append(" : public ");
        base->EmitCName(gen, out, 0);
    }
    out->Append("\n");
    gen->EmitIndent(indent, out);
    out->Append("{\n");
    // The section buffer opens with a public label for the constructor and destructor. It is kept
    // apart from the types buffer so that nested types found later in the table still come out
    // ahead of it.
    Code section(out->codeType);
    gen->EmitIndent(indent, &section);
    section.Append("public:\n");
    gen->EmitIndent(indent + 1, &section);
    section.Printf("%s();\n", n.c_str());
    gen->EmitIndent(indent + 1, &section);
    // A class with virtual methods gets a virtual destructor, so that deleting an object through a
    // base pointer runs the destructor of the derived class.
    section.Printf("%s~%s();\n", hasVirtual ? "virtual " : "", n.c_str());
    if (keepAll) {
        gen->EmitIndent(indent + 1, &section);
        section.Printf("%s(const %s&);\n", n.c_str(), n.c_str());
        gen->EmitIndent(indent + 1, &section);
        section.Printf("%s& operator=(const %s&);\n", n.c_str(), n.c_str());
    }
    Code types(out->codeType);
    // Starting from 0 makes the first nested type with an access bit write its label. The section
    // below starts from SymPublic instead, because its public label has already been written.
    uint32_t typeAccess = 0;
    uint32_t current = SymPublic;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        // The text of a symbol is built in a fresh buffer first, so an access label is written
        // only when the symbol really produced text.
        Code scratch(out->codeType);
        switch (s->Kind()) {
        case SymStruct:
        case SymEnum:
            // Nested types come first, each under its own access label.
            if (s->EmitCDefinition(level + 1, gen, &scratch, DefExternMember)) {
                WriteAccessLabel(gen, &types, indent, s->Flags() & SymAccessMask, typeAccess);
                types.AppendCode(&scratch, 0);
            }
            // The type has already gone to the types buffer. Continuing here skips the code after
            // the switch, which would add it to the section as well.
            continue;
        case SymClassMember:
            static_cast<ClassMember*>(s)->WriteCDeclarator(level + 1, gen, &scratch, 0, nullptr);
            scratch.Append(";\n");
            break;
        case SymMethod:
            for (auto* m = static_cast<Method*>(s); m;
                 m = static_cast<Method*>(m->NextOverload())) {
                // The test is made for each overload separately, so one name can have some of its
                // overloads declared and others left out.
                if (!m->IsGenerated() && !m->IsReferenced() && !m->IsKept() && !keepAll) continue;
                if (m == assignMethod && !assignmentUsed) continue;
                m->WriteCppDeclaration(gen, &scratch, level + 1, false);
            }
            break;
        default: break;
        }
        if (!scratch.Size()) continue;
        WriteAccessLabel(gen, &section, indent, s->Flags() & SymAccessMask, current);
        section.AppendCode(&scratch, 0);
    }
    if (current != SymPrivate) {
        gen->EmitIndent(indent, &section);
        section.Append("private:\n");
    }
    // Copying is not offered in this mode, so the copy constructor is declared as private. Without
    // these declarations C++ would supply an implicit public one. The operator is hidden in the
    // same way unless assignment is used.
    if (!keepAll) {
        gen->EmitIndent(indent + 1, &section);
        section.Printf("%s(const %s&);\n", n.c_str(), n.c_str());
        if (!assignmentUsed) {
            gen->EmitIndent(indent + 1, &section);
            section.Printf("%s& operator=(const %s&);\n", n.c_str(), n.c_str());
        }
    }
    if (ClassHelperProc* init = helperProcs[HelperInit]; init && init->HasCode())
        init->WriteHelperDecl(gen, &section, level + 1);
    // This is declared under the private label, either because assignment is used or because
    // unreferenced code is kept.
    if (assignmentUsed || keepAll) {
        gen->EmitIndent(indent + 1, &section);
        section.Printf("void assign(const %s&);\n", n.c_str());
    }
    // The last label written is private, whether by a member or by the block above. The tracking
    // value has to say so before the structure helpers compare their own access with it.
    current = SymPrivate;
    WriteStructHelperDecls(gen, &section, level, current);
    out->AppendCode(&types, 0);
    out->AppendCode(&section, 0);
    gen->EmitIndent(indent, out);
    out->Append("};\n\n");
}

// The helpers made for the nested structures, static members of a class of the C++ kind,
// under the structures' own access: a derived class's methods call those it can reach.
void Class::WriteStructHelperDecls(CodeGen* gen, Code* out, int32_t level, uint32_t& current) {
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymStruct) continue;
        auto* structure = static_cast<Struct*>(s);
        Code decls(out->codeType);
        // Both forms of the three helpers are looked up: true is the form for arrays, as the
        // choice in EmitMemberAssignments by element count shows. A null result is skipped.
        for (StructHelperProc* helper :
             {structure->InitProc(nullptr, false), structure->InitProc(nullptr, true),
              structure->DeleteProc(nullptr, false), structure->DeleteProc(nullptr, true),
              structure->AssignProc(nullptr, false), structure->AssignProc(nullptr, true)})
            if (helper) helper->WriteMemberDecl(gen, &decls, level + 1);
        // A structure without helpers must not write a label, so the text is collected first and
        // the access is compared only when there is some.
        if (!decls.Size()) continue;
        WriteAccessLabel(gen, out, static_cast<uint32_t>(level), s->Flags() & SymAccessMask,
                         current);
        out->AppendCode(&decls, 0);
    }
}

// "#define v_name(N, o, p1...) ({ vdMarkLo(N); ... (*(type)VD_VTBL((o)->path + slot))(o,
// p1...); vdMarkHi(N); })".
void Class::WriteDispatchMacro(CodeGen* gen, Code* out, Method* method) {
    // In C++ the language does the dispatching itself, so macros exist for C classes only.
    if (IsCpp() || !method) return;
    // The count includes the object, which the macro names o, and so the loops start at 1. A
    // method with three parameters gets the macro parameters N, o, p1 and p2.
    const int32_t count = method->ParamCount();
    Code name(out->codeType);
    if (method->IsVirtual()) name.Append("v_");
    method->EmitCName(gen, &name, 0);
    out->Append("#define ");
    out->AppendCode(&name, 0);
    out->Append("(N, o");
    for (int32_t p = 1; p < count; p++) out->Printf(", p%d", p);
    out->Append(") ");
    // A method that returns a value must keep it in val, since vdMarkHi still has to run after the
    // call.
    const bool function = method->DataType() != DtypeSub;
    // The macro is a GNU statement expression, whose value is its last expression. For a function
    // the text ends in "vdMarkHi(N); val; })", which gives the result of the call to the user of
    // the macro. Without virtual methods the macro is a plain call by name.
    if (hasVirtual) {
        out->Append("({ vdMarkLo(N); ");
        if (function) {
            method->EmitCType(gen, out);
            out->Append(" val = ");
        }
        out->Append("(*(");
        method->WritePointerType(gen, out);
        out->Append(")VD_VTBL((o)->");
        // The object of an included class's method is that class's part.
        method->ObjectClass()->WritePointerPath(gen, out);
        out->Printf(" + %u))", method->FinalSlot());
    } else {
        method->EmitCName(gen, out, 0);
    }
    out->Append("(o");
    for (int32_t p = 1; p < count; p++) out->Printf(", p%d", p);
    if (hasVirtual) out->Printf("); vdMarkHi(N);%s }", function ? " val;" : "");
    out->Append(")\n");
}

// The arguments of the constructor an object's initial value chose.
void Class::WriteStaticInit(CodeGen* gen, Code* out, Variable* variable, uint32_t) {
    // Without a variable or a chosen constructor nothing is written, not even empty parentheses. A
    // constructor without arguments still gets its parentheses.
    Procedure* constructor = variable ? variable->Constructor() : nullptr;
    if (!constructor) return;
    ValList strTemps;
    out->Append("(");
    constructor->EmitCallArgs(gen, DtypeSub, variable->ConstructorArgs(), out, &strTemps, true);
    out->Append(")");
}

// ---- Constructor prologue and destructor epilogue ----

void Class::EmitConstructorPrologue(CodeGen* gen, Code* out, Method* constructor) {
    Statement* invocation = constructor->ConstructorInvocation();
    // A generated C constructor whose class has one with optional arguments consists of a call to
    // that one. Returning here keeps the init helper and the base constructor from being called a
    // second time.
    if (!IsCpp() && constructor->IsGenerated() && optionalArgsConstructor &&
        optionalArgsConstructor != constructor) {
        out->Indent(1);
        optionalArgsConstructor->EmitCName(gen, out, 0);
        out->Printf("(%s);\n", ObjectName());
        return;
    }
    ClassHelperProc* init = InitHelper(gen, false);
    if (init && init->HasCode()) {
        // The call is written as text and not as an expression tree, so the helper must be marked
        // and entered in the call list by hand for other passes to know of the use.
        init->MarkUsed();
        constructor->AddCall(init);
        out->Indent(1);
        if (IsCpp()) {
            out->Append(init->NameBody());
            out->Append("();\n");
        } else {
            init->EmitCName(gen, out, 0);
            out->Printf("(%s);\n", ObjectName());
        }
    }
    // A C++ compiler runs the base constructor by itself, so only C classes with a base need a
    // written call.
    if (IsCpp() || !base) return;
    // An invocation of the call kind ends the prologue without a base call. One of the constructor
    // kind writes its own call, and with no such invocation the default constructor of the base is
    // used if there is one.
    if (invocation && invocation->Kind() == StmtKindCall) return;
    out->Indent(1);
    if (invocation && invocation->Kind() == StmtKindConstructor) {
        static_cast<Constructor*>(invocation)->EmitCall(gen, out);
        out->Append(";\n");
        return;
    }
    Method* baseDefault = base->DefaultConstructor(false);
    if (!baseDefault) return;
    baseDefault->EmitCName(gen, out, 0);
    out->Append("((");
    base->EmitCName(gen, out, 0);
    out->Printf(" *)%s);\n", ObjectName());
    constructor->AddCall(baseDefault);
}

void Class::EmitSpecialEpilogue(CodeGen* gen, Code* out, Method* method) {
    // C has no implicit destruction of the base part, so the call is written out with the object
    // cast to the base type. A C++ destructor does this by itself.
    if (!IsCpp() && base) {
        if (Method* baseDestructor = base->Destructor(false)) {
            out->Indent(1);
            baseDestructor->EmitCName(gen, out, 0);
            out->Append("((");
            base->EmitCName(gen, out, 0);
            out->Printf(" *)%s);\n", ObjectName());
            method->AddCall(baseDestructor);
        }
    }
    // The text of the delete helper is copied into the destructor in place, not called, so no call
    // is recorded for it.
    ClassHelperProc* deleter = DeleteHelper(gen, false);
    if (deleter && deleter->HasCode()) out->AppendCode(&deleter->BodyText(), 0);
}

// ---- Member-wise assignment ----

void Class::EmitMemberAssignments(uint32_t indent, CodeGen* gen, Code* code, Method* method) {
    // The first parameter is the destination and the second the source. Without both of them
    // nothing is written. Only members in this class's own table are assigned here; the base part
    // is not visited.
    Parameter* object = method->FirstParam();
    Parameter* source = object ? object->Next() : nullptr;
    if (!object || !source) return;
    Code d(code->codeType);
    Code s(code->codeType);
    // In C the destination is reached through the object pointer. In a C++ method its members are
    // in scope by name, and the source is a reference, hence the dot.
    if (!IsCpp()) {
        object->EmitCName(gen, &d, 0);
        d.Append("->");
    }
    source->EmitCName(gen, &s, 0);
    s.Append(IsCpp() ? "." : "->");
    // The statements are collected apart from the output so that the loop variable, if one proves
    // necessary, can still be inserted ahead of them.
    Code text(code->codeType);
    bool loopDeclared = false;
    for (Symbol* sym = memberTable->Head(); sym; sym = sym->NextInTable()) {
        if (sym->Kind() != SymClassMember) continue;
        auto* member = static_cast<ClassMember*>(sym);
        Code dst(code->codeType);
        Code src(code->codeType);
        dst.AppendCode(&d, 0);
        member->EmitCName(gen, &dst, 0);
        src.AppendCode(&s, 0);
        member->EmitCName(gen, &src, 0);
        const uint32_t n = ElementCountOf(member);
        // The copy routines take addresses. A single member needs the address operator, while the
        // name of an array already turns into a pointer to its first element.
        const char* amp = n == 1 ? "&" : "";
        Struct* structure = member->DataType() == DtypeStruct ? member->StructType() : nullptr;
        auto* memberClass = member->DataType() == DtypeClass
                                ? dynamic_cast<Class*>(member->GetUserType(true))
                                : nullptr;
        const int32_t kind = member->StringKind();
        text.Indent(indent);
        // The order of the cases matters: structures and C classes with assignment code of their
        // own must be caught before the case that copies arrays as plain bytes.
        if (structure && (structure->Needs() & NeedsAssign)) {
            Procedure* helper = structure->AssignProc(gen, n > 1);
            helper->EmitCName(gen, &text, 0);
            text.Append("(");
            text.Append(amp);
            text.AppendCode(&dst, 0);
            text.Append(", ");
            text.Append(amp);
            text.AppendCode(&src, 0);
            // The array form of the helper takes the element count as a third argument, so this
            // test must agree with the one that chose the helper.
            if (n > 1) text.Printf(", %u", n);
            text.Append(");\n");
            method->AddCall(helper);
        } else if (memberClass && !memberClass->IsCpp()) {
            memberClass->EmitAssign(gen, &text, &dst, &src, 0, n);
        } else if (kind == DtypeStrFixed || kind == DtypeStrBounded ||
                   (n > 1 && member->DataType() != DtypeStr)) {
            text.Printf("vdMemCopy(%s", amp);
            text.AppendCode(&dst, 0);
            text.Printf(", %s", amp);
            text.AppendCode(&src, 0);
            text.Printf(", %u);\n", member->TotalSize());
        } else if (member->DataType() == DtypeStr && n > 1) {
            // One variable serves the loops of all string arrays, so it is declared once and
            // placed at the very start of the text, before any statement.
            if (!loopDeclared) {
                loopDeclared = true;
                Code head(code->codeType);
                head.Indent(indent);
                head.Append("unsigned i;\n");
                text.Insert(&head, 0);
            }
            // For an array of three strings the loop runs while i is below 3, and the index is
            // added to both array names, giving the address of one element at a time.
            text.Printf("for(i = 0; i < %u; i++)\n", n);
            text.Indent(indent + 1);
            text.Append("vdStrCopy(");
            text.AppendCode(&dst, 0);
            text.Append(" + i, vdStrDesc(");
            text.AppendCode(&src, 0);
            text.Append(" + i));\n");
        } else if (member->DataType() == DtypeStr) {
            text.Append("vdStrCopy(&");
            text.AppendCode(&dst, 0);
            text.Append(", vdStrDesc(&");
            text.AppendCode(&src, 0);
            text.Append("));\n");
        } else {
            // Plain assignment is enough for single scalars and for single structures that do not
            // need a helper, as C copies a structure by value.
            text.AppendCode(&dst, 0);
            text.Append(" = ");
            text.AppendCode(&src, 0);
            text.Append(";\n");
        }
    }
    code->AppendCode(&text, 0);
}
