// Procedure listings and report entries: the procedure's block of the parse-tree dump,
// its called-by and calls lists and locals of the map, its API line, and the library
// declaration line of a library build.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/variable.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/term.h"

namespace {

// The most code bytes a listing shows.
constexpr uint32_t ListingCodeLimit = 0xFFFF;

// A type's description without its leading word ("enum Color" gives "Color").
const char* TypeWord(const Symbol* symbol) {
    // Only the first word goes, so a description of several words keeps the rest, and one without
    // a blank comes back whole. A null description gives an empty string, which callers can print
    // with %s. The result points into the text that DataTypeName returned and is no copy.
    const char* text = symbol->DataTypeName();
    if (!text) return "";
    const char* blank = std::strchr(text, ' ');
    return blank ? blank + 1 : text;
}

// "ByVal Integer:Sum.a[-6]": how a parameter is passed, its listing text and frame place.
void ListParameter(Parameter* p, FILE* file) {
    std::fputs(p->DeclaredPassing() == PassByRef ? "ByRef " : "ByVal ", file);
    p->Symbol::WriteListing(file);
    if (p->IsArrayParam()) std::fputs("()", file);
    // The address is held unsigned; the cast shows a place below the frame base as negative, so
    // 0xFFFFFFFA prints as -6.
    std::fprintf(file, "[%d]", static_cast<int32_t>(p->Address()));
    if (!p->IsReferenced()) std::fputs(" (not referenced)", file);
}

// The link symbols of a procedure and of everything it calls; the calls of a recursive
// procedure are not followed.
void CollectLinkSymsDeep(Procedure* p, StringList* list, ObjPtrList* seen) {
    // Each procedure is entered in seen before its callees are walked, so a cycle of calls ends
    // here and a procedure reached by two paths adds its symbols once.
    if (seen->IndexOf(p) >= 0) return;
    seen->Add(p);
    p->CollectLinkSyms(list);
    if (p->InlineRecursion()) return;
    for (Procedure* callee : p->Callees()) CollectLinkSymsDeep(callee, list, seen);
}

// The default of a parameter as the API line shows it: an enumeration member by its name.
void WriteDefault(Parameter* p, Code* out) {
    ExprTerm* term = p->DefaultTerm();
    if (!term) return;
    out->Append(" = ");
    Symbol* member = term->GetSymbol();
    // An enumeration default that is no plain member, such as a computed value, falls through to
    // the term's own text.
    if (p->DataType() == DtypeEnum && member && member->Kind() == SymEnumMember) {
        out->Append(member->Name());
        return;
    }
    OwnedStr text(term->ToString(nullptr, 0));
    if (text) out->Append(text.get());
}

}  // namespace

// ---- The parse-tree dump ----

void Procedure::WriteListing(FILE* file) { WriteListingAt(file, 0); }

void Procedure::WriteListingAt(FILE* file, int32_t indent) {
    const bool referenced = IsReferenced();
    const char* noun = dataType == DtypeSub ? "Subroutine" : "Function";
    Module* module = GetModule();
    // Without a module, or with a nameless one, both the qualifier and its dot are left out.
    const char* moduleName = module && module->Name() ? module->Name() : "";
    std::fprintf(file, "%*s%c%s %s%s%s(", indent, "", referenced ? '+' : '-', noun, moduleName,
                 *moduleName ? "." : "", Name());
    for (Parameter* p = params; p; p = p->Next()) {
        if (p != params) std::fputs(", ", file);
        ListParameter(p, file);
    }
    std::fputc(')', file);
    if (dataType != DtypeSub && dataType != DtypeNull && returnValue) {
        std::fprintf(file, ":%s", returnValue->DataTypeName());
        // The result's frame place is shown only when the procedure's own name, looked up from
        // here, finds the result variable itself.
        if (FindSymbol(Name()) == returnValue)
            std::fprintf(file, "[%d]", static_cast<int32_t>(returnValue->Address()));
    }
    if (!referenced) std::fputs(" (not referenced)", file);
    std::fputc('\n', file);
    if (body) {
        body->Dump(file, indent + 2);
        std::fputc('\n', file);
    }
    std::fprintf(file, "%*sEnd %s\n", indent, "", noun);
    std::fprintf(file, "Code size: %u, local space: %u\n", code.Size(),
                 static_cast<uint32_t>(localSpace));
    const char* language = code.codeType == CodeTypeVm ? "TQVM" : "C";
    std::fprintf(file, "--- %s Code\n", language);
    // The size printed above is the full one, but the listing stops after 65535 bytes.
    code.ListRange(file, 0, std::min(code.Size(), ListingCodeLimit), nullptr);
    std::fprintf(file, "--- End %s Code\n", language);
}

// ---- Map file ----

void Procedure::WriteCalledByList(FILE* file, const char* indent) {
    // A procedure without callers writes nothing here, while an empty calls list writes "[none]".
    for (Procedure* caller : Callers()) {
        OwnedStr name(caller->CallListName());
        std::fprintf(file, "%s%s\n", indent ? indent : "", name.get());
    }
}

void Procedure::WriteCallsList(FILE* file, const char* indent, bool withStackUse) {
    if (!indent) indent = "";
    if (Callees().empty()) {
        std::fprintf(file, "%s[none]\n", indent);
        return;
    }
    for (Procedure* callee : Callees()) {
        OwnedStr name(callee->CallListName());
        // Stays empty without stack figures, so one format serves both cases. A figure of 12 gives
        // " 12 ", and the buffer has room for the ten digits of the largest value.
        char stack[16] = "";
        if (withStackUse)
            std::snprintf(stack, sizeof stack, "%3u ",
                          static_cast<uint32_t>(callee->StackUse(true)));
        std::fprintf(file, "%s%s%s%s\n", indent, stack, name.get(),
                     callee->IsTask() ? " (task)" : "");
    }
}

void Procedure::WriteLocalsMap(FILE* file) {
    if (body) body->ListLocals(file, Name());
}

// ---- API file and library declarations ----

int32_t Procedure::WriteParamDecls(Code* out, int32_t width, bool withDefaults) {
    // Counting starts with what the buffer already holds: after "Sum(" the first declaration
    // begins at column 4.
    auto running = static_cast<int32_t>(out->Size());
    bool first = true;
    for (Parameter* p = params; p; p = p->Next()) {
        // The skip leaves first untouched, so an object parameter at the head of the list causes
        // no stray comma.
        if (p->IsObjectParam()) continue;
        Code decl(CodeTypeC);
        decl.Printf("%s %s%s As %s", p->DeclaredPassing() == PassByRef ? "ByRef" : "ByVal",
                    p->Name(), p->IsArrayParam() ? (withDefaults ? "[]" : "()") : "", TypeWord(p));
        if (withDefaults) WriteDefault(p, &decl);
        const char* separator = first ? "" : ", ";
        // A declaration is never split; the break goes before it. With width 80, 70 characters so
        // far and a declaration of 12, 82 reaches the limit: ",$" is written and the count
        // restarts at 2 + 12 = 14. A width of 0 turns breaking off.
        if (width > 0 && running + static_cast<int32_t>(decl.Size()) >= width) {
            separator = first ? "$" : ",$";
            running = 0;
        }
        out->Append(separator);
        out->AppendCode(&decl, 0);
        running += static_cast<int32_t>(std::strlen(separator) + decl.Size());
        first = false;
    }
    return running;
}

void Procedure::WriteApiEntry(FILE* file, int32_t width) {
    Code line(CodeTypeC);
    line.Printf("%s(", Name());
    // The name must already be in the buffer, because the widths are measured from its current
    // size.
    WriteParamDecls(&line, width, true);
    line.Append(")\n");
    line.Write(file, 0, line.Size());
}

void Procedure::EmitDeclaration(CodeGen* gen, FILE* file) { EmitDeclarationAt(gen, file, 0); }

// "Declare Sub Name(...) Attribute("Alias:vf_Name", "LinkSym:a,b")".
void Procedure::EmitDeclarationAt(CodeGen* gen, FILE* file, int32_t indent) {
    Code line(CodeTypeC);
    line.Indent(static_cast<uint32_t>(indent));
    line.Printf("Declare %s %s(", dataType == DtypeSub ? "Sub" : "Function", Name());
    // Width 0 keeps the declaration on one line, and defaults are left out, which also makes array
    // parameters show "()" instead of "[]".
    WriteParamDecls(&line, 0, false);
    line.Append(")");
    if (returnValue) line.Printf(" As %s", TypeWord(returnValue));
    line.Append(" Attribute(\"Alias:");
    EmitCNameShort(gen, &line);
    line.Append("\"");
    StringList symbols;
    ObjPtrList seen;
    CollectLinkSymsDeep(this, &symbols, &seen);
    // The first symbol also opens the quoted LinkSym text and later ones follow a comma, so a and
    // b give "LinkSym:a,b". The closing quote below is therefore written only if there was a
    // symbol.
    for (int32_t i = 0; i < symbols.Count(); i++)
        line.Printf("%s%s", i ? "," : ", \"LinkSym:", symbols.GetAt(i));
    line.Append(symbols.Count() ? "\")\n" : ")\n");
    line.Write(file, 0, line.Size());
}
