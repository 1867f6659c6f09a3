// The symbols that imported declarations become: namespaces, structures, unions,
// enumerations, procedures with their parameters, variables and the constants of macros.
// Each carries the position of its declaration, so that messages about it point into
// the header.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/numbers.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/declreader.h"
#include "compiler/front/parserbase.h"
#include "compiler/front/sourcereader.h"
#include "compiler/model/class.h"
#include "compiler/model/classmember.h"
#include "compiler/model/constant.h"
#include "compiler/model/method.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/term.h"

namespace {

// Flags every imported symbol carries: an explicit C name, messages at the header, and
// a name compared with case.
constexpr uint32_t ImportedFlags = SymExternalCName | SymExternalFile | SymCaseSensitive;
// What a member's attribute flags say of a method.
constexpr uint32_t MethodAttributes = ExtAttrPublic | ExtAttrProtected | ExtAttrPrivate |
                                      ExtAttrStatic | ExtAttrVirtual | ExtAttrAbstract;
// A constant made from a macro; the bit 0x1000 marks it as imported for #undef.
constexpr uint32_t ImportedConstantFlags = ImportedFlags | 0x1000;

// "file:line:name": declarations sort by where they are declared.
std::string SortKey(const ExtSym* declaration) {
    return declaration->fileKey + ":" + std::to_string(declaration->Line()) + ":" +
           declaration->declName;
}

// A constructor whose one argument is its own class.
bool IsCopyConstructor(const ExtSym* constructor) {
    const ExtSymTab* arguments = constructor->members;
    ExtSym* only = arguments ? arguments->Begin() : nullptr;
    if (!only || ExtSymTab::Following(only) || only->DataType() != DtypeClass) return false;
    const std::string& type = only->typeRef;
    const std::string& name = constructor->declName;
    return type == name ||
           (type.size() > name.size() + 2 &&
            type.compare(type.size() - name.size() - 2, std::string::npos, "::" + name) == 0);
}

// Number suffixes of C literals ("1.5f", "10UL") that say nothing about the value.
bool OnlySuffix(const char* rest) { return std::strspn(rest, "uUlLfF") == std::strlen(rest); }

// The default value of an argument: a whole number of an integral or real type, else
// none (an expression of the header is not the language's).
Expression* DefaultValue(Block* block, int32_t type, const std::string& text) {
    const char* cursor = text.c_str();
    if (TypeHasAttr(type, AttrIntegral)) {
        uint32_t value;
        if (ParseIntPrefix(cursor, value, true, true) && OnlySuffix(cursor))
            return ExprTerm::NewConstant(block, type, static_cast<int32_t>(value));
    } else if (TypeHasAttr(type, AttrReal)) {
        double value;
        if (ParseNumber(cursor, value) && OnlySuffix(cursor))
            return ExprTerm::NewConstant(block, type, value);
    }
    return nullptr;
}

// A number macro's text as a 32-bit value: signed or unsigned, never wrapped.
bool ReadMacroNumber(const std::string& text, int64_t& value) {
    const char* cursor = text.c_str();
    uint32_t word;
    if (!ParseIntPrefix(cursor, word, true, true) || *cursor) return false;
    errno = 0;
    const long long whole = std::strtoll(text.c_str(), nullptr, 0);
    value = whole;
    return errno == 0 && whole >= INT32_MIN && whole <= int64_t{UINT32_MAX};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A string macro's text with each "\@hh" escape turned back into its byte.
std::string DecodeMacroString(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == '@' &&
            HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
            bytes += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The constant of a macro by the kind of its value; null when the text does not read.
Constant* MacroConstant(const ExtSym* macro, Block* block) {
    const char* name = macro->declName.c_str();
    const std::string& text = macro->typeRef;
    const char* cursor = text.c_str();
    uint32_t number;
    double real;
    switch (macro->DataType()) {
    case DtypeByte:
        if (!ParseIntPrefix(cursor, number, true, false)) return nullptr;
        return new Constant(name, DtypeIntegral, number & 0xFF, block);
    case DtypeSng:
    case DtypeDoub:
        if (!ParseNumber(cursor, real)) return nullptr;
        return new Constant(name, real, block);
    case DtypeStr: {
        const std::string bytes = DecodeMacroString(text);
        return new Constant(name, bytes.data(), static_cast<int32_t>(bytes.size()), block);
    }
    case DtypeIntegral: {
        // A negative number stays one: the untyped constant is marked so.
        int64_t whole;
        if (!ReadMacroNumber(text, whole)) return nullptr;
        return new Constant(
            name, DtypeIntegral,
            ExprTerm::NewConstant(block, DtypeIntegral, static_cast<double>(whole)), block);
    }
    default: return nullptr;
    }
}

}  // namespace

// ---- Declarations in order ----

int32_t DeclReader::AddDeclarations(const StringList* names, bool isQuiet) {
    if (!compiler || !module) return 0;
    quiet = isQuiet;
    SymTab order(nullptr, SymTabLocal);
    order.SetCaseSensitive(true);
    auto file = [&order](ExtSym* declaration) {
        auto* entry = new AltKeySym(SortKey(declaration).c_str(), true, declaration);
        if (!order.Add(entry)) delete entry;
    };
    int32_t errors = 0;
    for (int32_t i = 0; i < contexts.Count(); i++) {
        auto* context = static_cast<ContextSym*>(contexts.Get(i));
        if (context->declKind != ExtNamespace || !context->FirstMember()) continue;
        const std::string scope = context->QualifiedName(true);
        if (scope.empty() || scope[0] == '$') continue;
        if (codeType != CodeTypeCpp && scope != "std::" && scope != "::") {
            errors +=
                ReportImportError(compiler, module, line,
                                  "external namespace \"%s\" cannot be imported with C code type "
                                  "selected",
                                  scope.c_str());
            continue;
        }
        for (ExtSym* m = context->FirstMember(); m; m = m->nextMember)
            if (!m->declName.empty() && IsNewDeclaration(m)) file(m);
    }
    for (ExtSym* d = declarations.Begin(); d; d = ExtSymTab::Following(d))
        if (d->declKind == ExtDefine && !d->declName.empty()) file(d);

    const bool allMacros = names && names->Find("#all-define") >= 0;
    for (int32_t i = 0; i < order.Count(); i++) {
        auto* d = static_cast<ExtSym*>(static_cast<AltKeySym*>(order.Get(i))->Object());
        if (d->declKind != ExtDefine && !IsNewDeclaration(d)) continue;
        currentStruct = nullptr;
        currentClass = nullptr;
        switch (d->declKind) {
        case ExtClass:
            if (codeType != CodeTypeCpp)
                errors +=
                    ReportImportError(compiler, module, line,
                                      "external class \"%s\" cannot be imported with C code type "
                                      "selected",
                                      d->declName.c_str());
            errors += ImportType(d->context, d);
            break;
        case ExtType:
        case ExtStruct:
        case ExtUnion:
        case ExtEnumeration: errors += ImportType(d->context, d); break;
        case ExtFunction: errors += ImportFunction(d->context, d, TypeFlags()); break;
        case ExtVariable: errors += ImportVariable(d->context, d, VariableFlags()); break;
        case ExtDefine:
            if (allMacros || (names && names->Find(d->Key()) >= 0)) ImportDefine(d);
            break;
        default: break;
        }
        LeaveNamespaces();
    }
    return errors;
}

uint32_t DeclReader::TypeFlags() const {
    return ImportedFlags | (PrivateImport() ? 0u : uint32_t{SymPublic});
}

uint32_t DeclReader::VariableFlags() const {
    uint32_t flags = ImportedFlags | ((importFlags & ImportPublic) ? 0u : uint32_t{SymPrivate});
    if (importFlags & ImportMarkVariables) flags |= ImportedVariableMark;
    return flags;
}

// ---- Types ----

int32_t DeclReader::ImportType(ContextSym* context, ExtSym* d) {
    // A pointer type is no structure of its own: only what it points at is.
    if (d->declName.empty() || d->DataType() == 0 || d->indirection >= 1) return 0;
    ExtSym* target = d;
    while (target && target->declKind == ExtType) target = target->resolvedType;
    if (!target) return 0;
    int32_t errors = EnterNamespacePath(context);
    Symbol* made = nullptr;
    const char* name = d->declName.c_str();
    try {
        switch (target->declKind) {
        case ExtStruct:
            made = currentStruct =
                static_cast<Struct*>(module->DeclareStruct(name, PrivateImport()));
            break;
        case ExtUnion:
            made = currentStruct =
                static_cast<Struct*>(module->DeclareUnion(name, PrivateImport()));
            break;
        case ExtEnumeration: made = module->DeclareEnum(name, PrivateImport()); break;
        case ExtClass: made = currentClass = DeclareClass(name, target); break;
        default: return errors;
        }
    } catch (SymException code) {
        return errors + ReportClash(d, code);
    }
    if (!made) return errors;
    MarkImported(made, d, target->Key());
    made->SetFlags(made->Flags() | SymExternalCName | SymExternalFile);
    if (target != d) made->SetSortName(target->declName.c_str(), true);
    // C knows a structure or union by its tag only with its keyword.
    if (target == d && codeType != CodeTypeCpp &&
        (target->declKind == ExtStruct || target->declKind == ExtUnion))
        made->SetExplicitCName(
            (std::string(static_cast<Struct*>(made)->CKeyword()) + " " + name).c_str());
    if (target->declKind == ExtEnumeration)
        AddEnumMembers(made, target, d->Line());
    else
        errors += ImportMembers(target);
    if (currentClass) {
        currentClass->AddDefaultMethods();
        compiler->AddClass(currentClass);
    }
    currentStruct = nullptr;
    currentClass = nullptr;
    return errors;
}

// A class of the header, with its first base by its declared name; under the C++ code
// type it is a C++ class.
Class* DeclReader::DeclareClass(const char* name, const ExtSym* type) {
    const ExtSym* base = type->baseClass;
    const uint32_t flags = TypeFlags() | (codeType == CodeTypeCpp ? uint32_t{ClassCpp} : 0u);
    auto* made =
        new Class(name, module, flags,
                  base && !base->declName.empty() ? base->declName.c_str() : nullptr, nullptr);
    made->SetLine(type->Line());
    return static_cast<Class*>(module->DeclareClass(made, PrivateImport()));
}

void DeclReader::AddEnumMembers(Symbol* enumeration, ExtSym* type, uint32_t atLine) {
    auto* owner = static_cast<Enum*>(enumeration);
    for (ExtSym* v = type->members ? type->members->Begin() : nullptr; v;
         v = ExtSymTab::Following(v)) {
        auto* member = new EnumMember(v->Key(), nullptr, module);
        member->SetLine(atLine);
        member->SetValue(v->Value());
        if (!owner->AddOwned(member)) delete member;
    }
}

// The fields of a structure or union; the data members, static members, methods and
// constructors of a class. Private members are left out.
int32_t DeclReader::ImportMembers(ExtSym* type) {
    auto* scope = static_cast<ContextSym*>(contexts.Find(type->Key()));
    if (!scope || (!currentStruct && !currentClass)) return 0;
    int32_t errors = 0;
    for (ExtSym* m = scope->FirstMember(); m; m = m->nextMember) {
        if ((m->attrFlags & ExtAttrPrivate) || (currentStruct && m->declKind != ExtField)) continue;
        errors += ImportMember(scope, m);
    }
    return errors;
}

// One member with its own flags in place of the import's. A method takes only the bits
// that mean the same for a procedure: its access, Static, Virtual and Abstract (the
// pointer, reference and const bits of its type would read as other procedure bits).
int32_t DeclReader::ImportMember(ContextSym* scope, ExtSym* m) {
    const uint32_t flags = m->Flags();
    const uint32_t methodFlags = (flags & MethodAttributes) | SymExternalCName | SymExternalFile;
    switch (m->declKind) {
    case ExtField: return ImportVariable(scope, m, flags & ~ExtAttrStatic);
    case ExtVariable: return ImportVariable(scope, m, flags | ExtAttrStatic);
    case ExtMethod: return ImportFunction(scope, m, methodFlags);
    case ExtConstructor:
        if (IsCopyConstructor(m)) return 0;
        m->SetDataType(DtypeSub);
        return ImportFunction(scope, m, methodFlags);
    default: return 0;
    }
}

// ---- Procedures ----

int32_t DeclReader::ImportFunction(ContextSym* context, ExtSym* d, uint32_t flags) {
    if (d->declName.empty() || (context && context->declKind == ExtStruct)) return 0;
    const int32_t returnType = d->DataType();
    if (returnType != 0 && returnType != DtypeVoid) flags |= ProcHasResult;
    // Double indirection and untyped arguments have no form in the language.
    if (d->indirection >= 2) return 0;
    for (ExtSym* a = d->members ? d->members->Begin() : nullptr; a; a = ExtSymTab::Following(a))
        if (a->DataType() == 0 || a->indirection > 1) return 0;
    Procedure* procedure = NewProcedure(d, flags);
    if (flags & ProcHasResult) {
        if (IsNamedTypeCode(returnType))
            procedure->SetReturnType(DtypeUserType, d->typeRef.c_str());
        else
            procedure->SetReturnDataType(returnType);
    }
    // A method is filed in its class, which the type's import has entered already.
    int32_t errors = currentClass ? 0 : EnterNamespacePath(context);
    try {
        if (!FileProcedure(procedure)) {
            delete procedure;
            return errors;
        }
    } catch (SymException code) {
        delete procedure;
        return errors + ReportClash(d, code);
    }
    uint32_t n = 0;
    for (ExtSym* a = d->members ? d->members->Begin() : nullptr; a; a = ExtSymTab::Following(a))
        AddParameter(procedure, d, a, ++n);
    return errors;
}

// A constructor is the class's "_Create" method; a method keeps the block its class gives.
Procedure* DeclReader::NewProcedure(const ExtSym* d, uint32_t flags) {
    if (!currentClass) {
        auto* procedure = new Procedure(d->declName.c_str(), DtypeSub, module, flags);
        MarkImported(procedure, d, d->Key());
        return procedure;
    }
    const char* name = d->declKind == ExtConstructor ? "_Create" : d->declName.c_str();
    Method* method = currentClass->CreateMethod(name, DtypeSub, flags);
    MarkImported(method, d, d->Key());
    return method;
}

bool DeclReader::FileProcedure(Procedure* procedure) {
    if (currentClass) return currentClass->AddMethodProc(static_cast<Method*>(procedure));
    return module->AddSymbol(procedure, PrivateImport());
}

// A pointer or a reference is passed by reference; a C++ reference binds to the variable
// itself, a pointer takes its address.
void DeclReader::AddParameter(Procedure* procedure, const ExtSym* function, const ExtSym* a,
                              uint32_t n) {
    char name[24];
    std::snprintf(name, sizeof name, "parm_%u", n);
    const int32_t type = IsNamedTypeCode(a->DataType()) ? DtypeUserType : a->DataType();
    const bool reference = (a->Flags() & ExtAttrReference) != 0;
    const bool byAddress = reference || (a->Flags() & ExtAttrPointer) != 0;
    Expression* value = (a->attrFlags & ExtAttrHasDefault) && !byAddress
                            ? DefaultValue(module, type, a->extra)
                            : nullptr;
    Parameter* parameter;
    try {
        parameter =
            procedure->AddParameter(name, type, byAddress ? PassByRef : PassByVal, false, value);
    } catch (SymException) {
        return;
    }
    if (!parameter) return;
    MarkImported(parameter, function, a->Key());
    parameter->SetFlags(parameter->Flags() | (reference ? VarByRef : byAddress ? 0 : VarByValue));
    if (type == DtypeUserType) parameter->SetTypeName(a->typeRef.c_str());
}

// ---- Variables ----

int32_t DeclReader::ImportVariable(ContextSym* context, ExtSym* d, uint32_t flags) {
    if (d->declName.empty()) return 0;
    if (d->indirection >= 1) flags |= VarByRef;
    DimRecord dims;
    int32_t code = 0;
    std::string typeName;
    for (ExtSym* t = d->resolvedType; t; t = t->resolvedType) {
        if (t->declKind != ExtArray) {
            code = t->DataType();
            if (IsNamedTypeCode(code)) {
                code = DtypeUserType;
                typeName = t->declName.empty() ? t->typeRef : t->declName;
            }
            break;
        }
        if (dims.count == MaxDimensions) break;
        dims.lowBounds[dims.count].number = t->lowBound;
        dims.highBounds[dims.count].number = t->highBound;
        dims.count++;
        code = DtypeArrayRef;
    }
    if (code == 0) return 0;
    // The innermost C dimension comes first.
    for (int16_t i = 0, j = dims.count - 1; i < j; i++, j--) {
        std::swap(dims.lowBounds[i], dims.lowBounds[j]);
        std::swap(dims.highBounds[i], dims.highBounds[j]);
    }
    const DimRecord* dimensions = dims.count ? &dims : nullptr;
    const char* name = d->declName.c_str();
    Variable* variable = nullptr;
    int32_t errors = 0;
    const char* typeText = code == DtypeUserType ? typeName.c_str() : nullptr;
    if (currentStruct) {
        variable = currentStruct->AddMember(name, dimensions, code, flags, module, d->Line());
    } else if (currentClass && (flags & ExtAttrStatic)) {
        variable = currentClass->AddVariable(name, dimensions, code, typeText, flags | ClassStatic,
                                             module, d->Line());
    } else if (currentClass) {
        variable = currentClass->AddMember(name, dimensions, code, typeText, flags, module,
                                           d->Line(), false);
    } else {
        errors += EnterNamespacePath(context);
        try {
            variable = static_cast<Variable*>(
                module->DeclareVariable(name, code, const_cast<DimRecord*>(dimensions), flags));
        } catch (SymException clash) {
            return errors + ReportClash(d, clash);
        }
    }
    if (!variable) return errors;
    MarkImported(variable, d, d->Key());
    if (code == DtypeUserType) variable->SetTypeName(typeName.c_str());
    return errors;
}

// ---- Macros ----

// Each table that takes the constant passes a copy on to the next; the last copy goes to
// the module's conditional compilation. A name that is taken ends the chain silently.
void DeclReader::ImportDefine(ExtSym* d) {
    Constant* constant = MacroConstant(d, module);
    if (!constant) return;
    constant->SetFlags(ImportedConstantFlags);
    constant->SetLine(d->Line());
    constant->SetExternalFile(compiler->KeepText(headerPath));
    SymTab* table =
        PrivateImport() ? module->GetSymTab(true, SymTabModule) : compiler->GlobalTable();
    if (!table || !table->Add(constant)) {
        delete constant;
        return;
    }
    Constant* copy = new Constant(*constant);
    if (!PrivateImport()) {
        if (!compiler->AddSystemConstant(copy)) return;
        copy = new Constant(*copy);
    }
    ParserBase* parser = module->Parser();
    SourceReader* reader = parser ? parser->Reader() : nullptr;
    if (reader)
        reader->DefineSymbol(copy);
    else
        delete copy;
}

// ---- Namespaces ----

int32_t DeclReader::EnterNamespacePath(ContextSym* context) {
    if (!context || module->OpenNamespace() != baseNamespace) return 0;
    const std::string path = context->QualifiedName(false);
    if (path.empty() || path[0] == ':') return 0;
    int32_t errors = 0;
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find("::", start);
        if (end == std::string::npos) end = path.size();
        if (end > start) errors += EnterNamespace(path.substr(start, end - start));
        start = end + 2;
    }
    return errors;
}

// A name that another symbol holds is tried, and else declared, with a leading "$".
int32_t DeclReader::EnterNamespace(const std::string& component) {
    const bool isPrivate = PrivateImport();
    Symbol* other = nullptr;
    Namespace* ns = module->FindNamespace(component.c_str(), isPrivate, &other);
    int32_t errors = 0;
    try {
        if (!ns && other) {
            const std::string replacement = "$" + component;
            ns = module->FindNamespace(replacement.c_str(), isPrivate, nullptr);
            if (!ns) {
                Module* home = other->GetModule();
                if (home && home != module->GetSystemModule())
                    errors += ReportImportError(
                        compiler, module, line,
                        "external namespace \"%s\" clashes with symbol defined in "
                        "module \"%s\" at line %lu",
                        component.c_str(), home->Name(), static_cast<unsigned long>(other->Line()));
                else
                    errors +=
                        ReportImportError(compiler, module, line,
                                          "external namespace \"%s\" clashes with existing symbol",
                                          component.c_str());
                ns = DeclareNamespace(replacement);
            }
        } else if (!ns) {
            ns = DeclareNamespace(component);
        }
    } catch (SymException) {
        return errors;
    }
    if (ns) module->EnterNamespace(ns);
    return errors;
}

// A namespace the import makes stands at the directive: a header may open it many times.
Namespace* DeclReader::DeclareNamespace(const std::string& name) {
    Namespace* ns = module->DeclareNamespace(name.c_str(), TypeFlags());
    if (ns && ns->Line() == 0) ns->SetLine(line);
    return ns;
}

void DeclReader::LeaveNamespaces() {
    while (module->OpenNamespace() && module->OpenNamespace() != baseNamespace)
        module->LeaveNamespace();
}

// ---- Marks and messages ----

void DeclReader::MarkImported(Symbol* symbol, const ExtSym* d, const char* linkKey) {
    symbol->SetLinkName(linkKey);
    symbol->SetExternalFile(compiler->KeepText(DeclarationFile(d, false).c_str()));
    symbol->SetLine(d->Line());
    // A member of a class keeps the block its class gives it.
    if (currentClass && symbol != currentClass) return;
    symbol->SetBlock(baseNamespace ? static_cast<Block*>(baseNamespace->GetNamespaceBlock())
                                   : module);
}

// The file a declaration stands in, by its file element; the imported header when the
// declaration names none. Asked for the text of a message, the imported header is named
// as the directive named it.
std::string DeclReader::DeclarationFile(const ExtSym* d, bool asNamed) const {
    const ExtSym* file = files.Find(d->fileKey.c_str());
    if (!file || file->declName.empty()) return asNamed ? headerText : headerPath;
    if (asNamed && file->declName == headerPath) return headerText;
    return file->declName;
}

int32_t DeclReader::ReportClash(const ExtSym* d, int32_t code) {
    if (quiet) return 0;
    const char* name = d->declName.c_str();
    Symbol* existing = module->CurrentScope()->FindSymbol(name, nullptr, 0, module->LanguageMode());
    Module* at = module == compiler->GetSystemModule() ? nullptr : module;
    if (code != SymExceptionDuplicate)
        return compiler->CheckIdentifier(at, at ? line : 0, name, nullptr, code, existing);
    const std::string where = "(imported at file \"" + DeclarationFile(d, true) + "\", line " +
                              std::to_string(d->Line()) + ")";
    return compiler->CheckIdentifier(at, at ? line : 0, name, where.c_str(), 7, existing);
}
