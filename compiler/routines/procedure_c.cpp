// Procedure C output: the C name, the prototypes of the module's C file and the master
// include header, the definition head and braces of the body, and the body text
// (locals, String parameter handling, statements, exit label, return statement).
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/module.h"
#include "compiler/model/variable.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/term.h"

namespace {

// A null class counts as not C++, so callers can hand over GetClass() unchecked for a procedure
// outside any class.
bool IsCppClass(const Symbol* cls) { return cls && (cls->Flags() & ClassCpp); }

// The definitions of the body's locals without the blocks of nested scopes.
constexpr uint32_t BodyDefinitionFlags = DefDefinition | DefWithTypes;

}  // namespace

// ---- Names and types ----

void Procedure::EmitCName(CodeGen* gen, Code* out, uint32_t) {
    if (!out) return;
    // A Declared routine keeps the name it has outside the module, so none of the prefixes below
    // apply. The alias loses a leading '@' and everything from '(' on: "@beep(int" gives "beep".
    if (flags & ProcDeclared) {
        const char* aliasName = AliasName();
        if (aliasName && *aliasName) {
            const char* text = aliasName[0] == '@' ? aliasName + 1 : aliasName;
            out->AppendBytes(text, static_cast<uint32_t>(std::strcspn(text, "(")));
            return;
        }
        EmitNamespaceChain(gen, out);
        out->Append(NameBody());
        return;
    }
    if (Name()[0] == '~') out->Append("_");
    out->Append(ExternPrefix());
    out->Append(BlockPrefix());
    const char* prefix = CPrefix();
    // The ordinal replaces the last character of the prefix, so overloads get distinct C names:
    // prefix "ab_" with ordinal 2 becomes "ab2_". The prefix must not be empty here, because
    // strlen(prefix) - 1 would wrap.
    if (overloadOrdinal > 0) {
        out->AppendBytes(prefix, static_cast<uint32_t>(std::strlen(prefix) - 1));
        out->Printf("%u_", static_cast<uint32_t>(overloadOrdinal));
    } else {
        out->Append(prefix);
    }
    const char* nsPrefix = NamespacePrefix(0);
    out->Append(nsPrefix);
    Symbol* ownerClass = GetClass();
    // The class name is preceded by its length, which marks where it ends. With no namespace
    // prefix, class "Motor" and name body "Run" end up as "5Motor_Run".
    if (ownerClass)
        out->Printf("%u%s", static_cast<uint32_t>(std::strlen(ownerClass->Name())),
                    ownerClass->Name());
    if (*nsPrefix || ownerClass) out->Append("_");
    out->Append(NameBody());
}

// The caller owns the returned copy; WritePrototype holds it in an OwnedStr. The null gen means
// EmitCName and what it calls must manage without a CodeGen.
char* Procedure::CNameString() {
    Code text(CodeTypeC);
    EmitCName(nullptr, &text, 0);
    return text.CopyString(0, text.Size());
}

// EmitCName ignores its last argument, so this gives the same text as a call with 0. Exit labels
// and call targets rely on that match.
void Procedure::EmitCNameShort(CodeGen* gen, Code* out) { EmitCName(gen, out, 1); }

void Procedure::EmitCType(CodeGen* gen, Code* out) {
    if (!out) return;
    if (returnValue)
        returnValue->EmitCType(gen, out);
    else
        out->Append("void");
}

void Procedure::EmitParamList(CodeGen* gen, Code* out, Parameter* first, uint32_t mode) {
    const bool typeOnly = (mode & CHeadTypeOnly) != 0;
    const bool cppClass = IsCppClass(GetClass());
    const char* separator = "";
    out->Append("(");
    for (Parameter* p = first; p; p = p->Next()) {
        // A C++ member function receives its object implicitly, so the object parameter must not
        // appear in the list. For other classes it stays an ordinary first parameter.
        if (p->IsObjectParam() && cppClass) continue;
        out->Append(separator);
        separator = ", ";
        p->EmitCType(gen, out);
        // With type T and name x this gives "T *x" by reference and "T x" by value; in type-only
        // mode the same parameters give "T *" and "T".
        if (p->GetPassing() == PassByRef) {
            out->Append(" *");
        } else if (!typeOnly) {
            out->Append(" ");
        }
        if (!typeOnly) p->EmitCName(gen, out, 0);
        ExprTerm* defaultTerm = (mode & CHeadDefaults) ? p->DefaultTerm() : nullptr;
        if (defaultTerm) {
            out->Append(" = ");
            defaultTerm->FormatLiteral(gen, out);
        }
    }
    // The separator stays empty until a parameter has been written, so it also detects a list
    // whose sole entry was a skipped object parameter. In C, "()" would leave the parameters
    // unspecified.
    if (!*separator) out->Append("void");
    out->Append(")");
}

// ---- Prototypes and definition heads ----

void Procedure::WriteDefinitionHead(CodeGen* gen, Code* out, const char* nameText, uint32_t mode,
                                    const char* attributes) {
    if (!WritesC(gen) || !out || !nameText) return;
    const bool typeOnly = (mode & CHeadTypeOnly) != 0;
    const bool prototype = (mode & CHeadPrototype) != 0;
    Symbol* ownerClass = GetClass();
    // Methods and helpers of a class of the C++ kind are its member functions.
    const bool cppMember = IsCppClass(ownerClass);
    if (!typeOnly) {
        // C++ allows "static" on a member function's declaration inside the class but not on its
        // definition outside, hence the prototype test. In a class of another kind, a private
        // class makes its procedures static too.
        bool isStatic;
        if (!ownerClass)
            isStatic = (flags & SymPrivate) != 0;
        else if (cppMember)
            isStatic = prototype && (flags & ClassStatic) != 0;
        else
            isStatic = (flags & SymPrivate) || (ownerClass->Flags() & SymPrivate);
        if (flags & ProcInline)
            out->Append("static inline ");
        else if (isStatic)
            out->Append("static ");
    }
    EmitCType(gen, out);
    const char* separator = " ";
    // The star takes the place of the blank before the name: a prototype reads "T *f(" instead of
    // "T f(".
    if (flags & ProcRefResult) {
        out->Append(" *");
        separator = "";
    }
    if (!prototype && !typeOnly) {
        if (!TargetIsAvr())
            out->Append((flags & ProcInterruptAttr) ? " VD_FUNC_ATTR_INT_HDLR"
                                                    : " VD_FUNC_ATTR_NORMAL");
        separator = "\n";
    }
    if (cppMember && !prototype) {
        out->Append(separator);
        ownerClass->EmitCName(gen, out, 0);
        out->Append("::");
        separator = "";
    }
    out->Append(separator);
    out->Append(nameText);
    EmitParamList(gen, out, params, mode);
    // A definition head ends without a semicolon so that EmitOpenBrace can add the brace, and a
    // type-only head is used inside a cast. What follows is valid on a declaration alone.
    if (!prototype) return;
    if (gen->mode == CodeTypeCpp) out->Printf(" VD_SET_NAME(%s)", nameText);
    // Attributes passed in replace the ones derived from the flags; they are not added to them.
    if (attributes) {
        out->Append(attributes);
    } else {
        if (flags & ProcInline) out->Append(" VD_INLINE");
        if (flags & ProcNoInline) out->Append(" VD_NO_INLINE");
        if (flags & ProcPure) out->Append(" VD_PURE");
        if (!IsReferenced() || IsKept()) out->Append(" VD_USED");
    }
    out->Append(";\n");
    Module* module = GetModule();
    if ((flags & SymPrivate) && !(flags & ProcBased) && module && module->Name() &&
        *module->Name() && module->Name()[0] != '@')
        EmitPublicName(gen, out, "__vf", 0, ownerClass);
}

// A Declared routine's alias may be a whole C prototype: "name(type, type".
void Procedure::WritePrototype(CodeGen* gen, Code* out, int32_t mode) {
    const auto headMode = static_cast<uint32_t>(mode);
    const char* aliasName = AliasName();
    if ((flags & ProcDeclared) && aliasName && *aliasName) {
        // An alias starting with '@' yields no prototype at all, although EmitCName still uses the
        // text after the '@' as the name in calls.
        if (aliasName[0] == '@') return;
        // The alias supplies the parameter list itself, so just the result type is put in front:
        // alias "beep(int, char" with result type T becomes "T beep(int, char);". The procedure's
        // own parameters are not consulted.
        if (std::strchr(aliasName, '(') && (headMode & CHeadPrototype)) {
            EmitCType(gen, out);
            // An alias that closes its own parameter list keeps the line valid C.
            out->Printf(std::strchr(aliasName, ')') ? " %s;\n" : " %s);\n", aliasName);
            return;
        }
        WriteDefinitionHead(gen, out, aliasName, headMode, nullptr);
        return;
    }
    if (flags & ProcExternalFile) return;
    OwnedStr name(CNameString());
    // Ahead of the definition head, the alias gets its own declaration tied to the real C name:
    // alias "Beep" for C name "x_Beep" ends in "VD_ALIAS_NAME(x_Beep);". An alias starting with
    // '=' is a finished declaration, copied as it stands after the '='.
    if ((flags & ProcAliasDefined) && aliasName && *aliasName && !(headMode & CHeadPrototype)) {
        OwnedStr attribute(StrCat3(" VD_ALIAS_NAME(", name.get(), ")"));
        if (aliasName[0] == '=')
            out->Printf("%s%s;\n", aliasName + 1, attribute.get());
        else
            WriteDefinitionHead(gen, out, aliasName, CHeadPrototype, attribute.get());
    }
    WriteDefinitionHead(gen, out, name.get(), headMode, nullptr);
}

// Public procedures go to the public group (mode 2), the others to the module's file.
bool Procedure::EmitCDefinition(int32_t indent, CodeGen* gen, Code* out, uint32_t mode) {
    const bool publicGroup = (mode & CHeadPublicGroup) != 0;
    const bool isPublic = Visibility() == VisPublic;
    // Running both groups writes a procedure once, in the group matching its visibility. Methods
    // skip this test and are written in whichever group asks. A true result means the group
    // matched, not that WritePrototype produced text.
    if (publicGroup != isPublic && Kind() != SymMethod) return false;
    out->Indent(static_cast<uint32_t>(indent));
    WritePrototype(gen, out, CHeadPrototype);
    return true;
}

bool Procedure::EmitDefinitionIfNeeded(int32_t indent, CodeGen* gen, Code* out, uint32_t mode) {
    // A Based procedure is called through an address computed at the call site, so it has no named
    // function to declare.
    if (DroppedAsUnreferenced() || (flags & ProcBased)) return false;
    return EmitCDefinition(indent, gen, out, mode);
}

namespace {
// Each callee's own callees are declared before it, each procedure once.
void EmitCalleesOf(Procedure* caller, CodeGen* gen, Code* out, ObjPtrList* done) {
    const ObjPtrList& calls = caller->Calls();
    for (int32_t i = 0; i < calls.Count(); i++) {
        auto* callee = static_cast<Procedure*>(calls.GetAt(i));
        if (done->IndexOf(callee) >= 0) continue;
        // The callee is marked before the descent, which is what ends the recursion when
        // procedures call each other. If A calls B, and B calls C and A, the order is C, then B; A
        // is skipped because it was marked at the start.
        done->Add(callee);
        EmitCalleesOf(callee, gen, out, done);
        // The public group is requested, so a callee that is neither public nor a method writes
        // nothing here, yet its own callees have already been walked.
        callee->EmitDefinitionIfNeeded(0, gen, out, CHeadPublicGroup);
    }
}
}  // namespace

void Procedure::EmitCalleeDefinitions(CodeGen* gen, Code* out) {
    if (!WritesC(gen) || !out) return;
    ObjPtrList done;
    done.Add(this);
    EmitCalleesOf(this, gen, out, &done);
}

// ---- The body ----

void Procedure::EmitBraced(CodeGen* gen, Code* out) {
    // Code generated below can find its procedure through this field. It is reset to null
    // afterwards, not to an earlier value, so calls must not nest.
    gen->currentProcedure = this;
    EmitOpenBrace(gen, out);
    out->codeType = static_cast<CodeType>(gen->mode);
    EmitBody(gen, out);
    codeSize = out->Size() - codeStart;
    EmitCloseBrace(gen, out);
    gen->currentProcedure = nullptr;
}

void Procedure::EmitOpenBrace(CodeGen* gen, Code* out) {
    WritePrototype(gen, out, CHeadDefinition);
    out->Append("\n{\n");
    // Taken after the brace, so codeSize counts body text without the head. It must be set before
    // EmitCBody runs, which subtracts it.
    codeStart = out->Size();
}

void Procedure::EmitCloseBrace(CodeGen*, Code* out) { out->Append("}\n"); }

void Procedure::EmitExitLabel(CodeGen* gen, Code* out) {
    if (!exitJumpUsed) return;
    out->Append("vdExit_");
    EmitCNameShort(gen, out);
    out->Append(":\n");
    // The count lets EmitCBody see that a label was written, since the flag is cleared here to
    // keep a second call from repeating the label.
    exitLabelCount++;
    exitJumpUsed = false;
}

// Locals, the saved type of each ByVal String parameter, statements, exit label, the
// release of the locals and the return statement.
void Procedure::EmitCBody(CodeGen* gen, Code* out) {
    if (body) body->EmitCDefinitions(gen, out, BodyDefinitionFlags);
    EmitEnteredBlockLocals(body, gen, out);
    // The fix-up calls are gathered apart so that every declaration comes before the first
    // statement. A String parameter at position 2 declares vdStrTypeSave2 in out and puts its
    // VD_FIX_PARM_STR call in fixes.
    Code fixes(out->codeType);
    for (Parameter* p = params; p; p = p->Next()) {
        if (p->DataType() != DtypeStr || p->DeclaredPassing() != PassByVal) continue;
        const auto position = static_cast<uint32_t>(p->Position());
        out->Indent(1);
        out->Printf("uint8_t vdStrTypeSave%u;\n", position);
        fixes.Indent(1);
        fixes.Printf("VD_FIX_PARM_STR(vdStrTypeSave%u, ", position);
        p->EmitCName(gen, &fixes, 0);
        fixes.Append(");\n");
    }
    if (fixes.Size()) {
        out->AppendCode(&fixes, 0);
        out->Append("\n");
    }
    // Exit Sub and Exit Function land in front of the release of the locals, which
    // every way out of the procedure runs.
    const int32_t labelsBefore = exitLabelCount;
    if (body) {
        body->GeneratePrologue(gen, out);
        body->GenerateBody(gen, out);
    }
    EmitExitLabel(gen, out);
    if (body) body->GenerateEpilogue(gen, out);
    // This figure stops before the return statement; EmitBraced later overwrites it with one that
    // runs to the end of the body text.
    codeSize = out->Size() - codeStart;
    if (returnValue) {
        const bool isString = dataType == DtypeStr;
        out->Indent(1);
        out->Append(isString ? "return(VD_STR_TEMP(" : "return(");
        // When the return value has a C local, the result is held there, so that name is returned
        // instead.
        Variable* local = returnValue->CLocal();
        (local ? static_cast<Symbol*>(local) : returnValue)->EmitCName(gen, out, 0);
        out->Append(isString ? "));\n" : ");\n");
    } else if (exitLabelCount != labelsBefore) {
        // A C label has to be followed by a statement before the closing brace, and the epilogue
        // may write none. The explicit return supplies it when a label was emitted.
        out->Indent(1);
        out->Append("return;\n");
    }
    if (body) body->EmitUndefs(gen, out);
}
