// Filing the declarations of a declaration file and resolving their types to the data
// types of the language.
#include "compiler/front/declreader.h"

#include <cstdarg>

#include "common/util/dtype.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/structure.h"
#include "compiler/output/extfile.h"
#include "compiler/target/device.h"

namespace {

// The key and name of the scope of declarations that name none.
const char* const TypesKey = "_$";
// The leading "$" matters: AddDeclarations passes over scopes whose qualified name starts with it.
const char* const TypesName = "$types";

// The bits a declaration takes over from the type it resolves to, so that a use of a pointer
// typedef shows as a pointer too.
constexpr uint32_t TypeShapeFlags = ExtAttrPointer | ExtAttrReference | ExtAttrConst;

}  // namespace

// True for codes that mean nothing without a type name beside them; the import turns them into
// DtypeUserType plus that name.
bool IsNamedTypeCode(int32_t code) {
    switch (code) {
    case DtypeEnumType:
    case DtypeEnum:
    case DtypeStructType:
    case DtypeStruct:
    case DtypeClassType:
    case DtypeClass:
    case DtypeUnionType: return true;
    default: return false;
    }
}

DeclReader::DeclReader(Compiler* owner, Module* importer, uint32_t flags, uint32_t atLine,
                       ExtFileList* list, const char* header, const char* text)
    : compiler(owner),
      module(importer),
      importFlags(flags),
      line(atLine),
      imported(list),
      headerPath(header),
      headerText(text ? text : header) {
    if (compiler) {
        codeType = compiler->GetCodeType();
        if (Device* device = compiler->GetDevice()) processor = device->processor.get();
    }
    // The namespace open at the directive: EnterNamespacePath enters a path only from here, and
    // LeaveNamespaces closes back to it.
    if (module) baseNamespace = module->OpenNamespace();
}

DeclReader::~DeclReader() = default;

// ---- Filing ----

ContextSym* DeclReader::FindContext(const std::string& key, bool noCreate) {
    const bool types = key.empty();
    const char* wanted = types ? TypesKey : key.c_str();
    if (auto* found = static_cast<ContextSym*>(contexts.Find(wanted))) return found;
    if (noCreate) return nullptr;
    auto* context = new ContextSym(wanted, ExtNamespace);
    if (types) context->SetContextName(TypesName);
    // A refused context is already deleted by AddToTable, hence null.
    return AddToTable(&contexts, context) ? context : nullptr;
}

// A scope that its members named before it was declared already has a context: it
// becomes this one.
ContextSym* DeclReader::NewContext(const std::string& key, const std::string& name,
                                   const std::string& parentKey, int32_t kind) {
    ContextSym* context = FindContext(key, false);
    if (!context) return nullptr;
    // FindContext makes every scope an ExtNamespace; without the real kind, AddDeclarations would
    // import the members of a structure as if they stood in a namespace.
    context->declKind = kind;
    context->SetContextName(name.c_str());
    if (!parentKey.empty()) context->context = FindContext(parentKey, false);
    return context;
}

void DeclReader::DefineNamespace(const std::string& key, const std::string& name,
                                 const std::string& parentKey) {
    // The global namespace is "::", and so is a namespace without a name.
    const std::string scope = name.empty() || name == "::" ? "::" : name + "::";
    // The stored name ends in "::", so "std" becomes "std::" and Resolve can put it straight
    // before a declared name.
    NewContext(key, scope, parentKey, ExtNamespace);
}

// Takes ownership either way: after false the declaration is deleted and must not be touched.
bool DeclReader::AddToTable(ExtSymTab* table, ExtSym* declaration) {
    if (table && table->Add(declaration)) return true;
    delete declaration;
    return false;
}

bool DeclReader::AddToContext(ExtSym* declaration, const std::string& contextKey) {
    if (!AddToTable(&declarations, declaration)) return false;
    // Macros belong to no scope; AddDeclarations picks them out of the declarations table instead.
    if (declaration->declKind != ExtDefine)
        if (ContextSym* context = FindContext(contextKey, false)) context->AddMember(declaration);
    return true;
}

// Names are recorded at once: the symbols a failed import made stay, so a later import
// must not make them again.
bool DeclReader::AddFile(ExtSym* file) {
    StringList* known = imported ? &imported->FileNames() : nullptr;
    if (known && known->Find(file->declName.c_str()) >= 0) {
        file->attrFlags |= ExtAttrKnownFile;
        // IsNewDeclaration tests Flags(), not attrFlags, so this is the mark that keeps the file's
        // declarations from being imported again.
        file->SetFlags(file->Flags() | ExtAttrKnownFile);
    } else if (known) {
        known->Add(file->declName.c_str());
    }
    return AddToTable(&files, file);
}

// ---- Resolution ----

void DeclReader::ResolveTable(ExtSymTab* table) {
    if (!table) return;
    for (ExtSym* s = table->Begin(); s; s = ExtSymTab::Following(s)) {
        Resolve(s);
        ResolveTable(s->members);
    }
}

ExtSym* DeclReader::ResolveKey(const std::string& key) {
    // Only text starting with "_" is a key; anything else finds nothing and leaves the caller's
    // declaration unresolved.
    if (key.empty() || key[0] != '_') return nullptr;
    ExtSym* found = declarations.Find(key.c_str());
    // The target is resolved first, so a chain of typedefs gets its data type from the far end
    // back.
    if (found) Resolve(found);
    return found;
}

void DeclReader::Resolve(ExtSym* d) {
    // The resolving mark ends a cycle of types: the inner call returns at once and finds no data
    // type to pass on.
    if (d->IsResolved() || d->resolving) return;
    switch (d->declKind) {
    case ExtStruct:
    case ExtEnumeration:
    case ExtDefine: return;
    case ExtClass:
        d->resolving = true;
        // Here extra holds the key of the base class; it is cleared once the base is found.
        if (ExtSym* base = ResolveKey(d->extra)) {
            d->baseClass = base;
            d->extra.clear();
            d->MarkResolved();
        }
        d->resolving = false;
        return;
    default: break;
    }
    if (d->DataType() != 0) return;
    if (d->declKind == ExtType && !d->declName.empty() && processor) {
        // A type name the target processor knows wins over the header's definition. No
        // resolvedType is set, so ImportType makes no symbol for such a typedef.
        if (const int32_t code = processor->NamedValue(d->declName.c_str())) {
            d->SetDataType(code);
            d->typeRef.clear();
            d->MarkResolved();
            return;
        }
    }
    d->resolving = true;
    ExtSym* type = ResolveKey(d->typeRef);
    d->resolving = false;
    if (!type || type->DataType() == 0) return;
    const bool indirect = (d->attrFlags & (ExtAttrPointer | ExtAttrReference)) != 0;
    d->resolvedType = type;
    // Counts levels: a structure has 0, a pointer to it 1, a pointer to that 2, which
    // ImportFunction rejects. Only the declaration's own attrFlags add a level, since the type's
    // levels are already in its count.
    d->indirection = type->indirection + (indirect ? 1 : 0);
    d->SetFlags(d->Flags() | (type->Flags() & TypeShapeFlags));
    d->SetDataType(type->DataType());
    d->MarkResolved();
    const int32_t code = d->DataType();
    // From here typeRef changes from a key to a qualified name: for a structure "Point" in "geo::"
    // it becomes "geo::Point", and a typedef of that typedef copies the same text.
    if (IsNamedTypeCode(code)) {
        d->typeRef =
            type->declKind == ExtType ? type->typeRef : type->ContextName() + type->declName;
        // A typedef of a type without a name of its own gives it the typedef's name.
        if (d->typeRef.empty() && (d->attrFlags & ExtAttrTypedef))
            d->typeRef = d->ContextName() + d->declName;
    } else if (code == DtypeVoid || TypeHasAttr(code, AttrValue)) {
        d->typeRef.clear();
    }
}

bool DeclReader::IsNewDeclaration(const ExtSym* declaration) const {
    const ExtSym* file = files.Find(declaration->fileKey.c_str());
    // A declaration whose file element is not found counts as not new and is left out.
    return file && file->Flags() == 0;
}

int32_t ReportImportError(Compiler* compiler, Module* module, uint32_t line, const char* format,
                          ...) {
    const bool positioned = module && module != compiler->GetSystemModule();
    va_list args;
    va_start(args, format);
    compiler->VMessage(positioned ? module : nullptr, positioned ? line : 0, MsgError, format,
                       args);
    va_end(args);
    return 1;
}
