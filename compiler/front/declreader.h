// The declarations of one imported header: the tables that the declaration file is read
// into, the resolution of each declaration's type, and the symbols of the importing
// module that the declarations become.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/front/extsym.h"

class Class;
class Compiler;
class ExtFileList;
class Module;
class Namespace;
class Procedure;
class StringList;
class Processor;
class Struct;

// Bits of the import flags word besides the access bits.
constexpr uint32_t ImportPublic = 0x1;
constexpr uint32_t ImportPrivate = 0x4;
constexpr uint32_t ImportMarkVariables = 0x80000;
// The flag that ImportMarkVariables gives every imported variable.
constexpr uint32_t ImportedVariableMark = 0x200000;

// The type codes of enumerations, structures, unions and classes: named types of the
// program.
bool IsNamedTypeCode(int32_t code);
// An error of an import at the module's line; the system module (an import of the
// command line before any module) has no messages of its own, so there it has no
// position. Answers 1.
int32_t ReportImportError(Compiler* compiler, Module* module, uint32_t line, const char* format,
                          ...) __attribute__((format(printf, 4, 5)));

class DeclReader {
public:
    // The imported header by its path and as the directive named it: messages about its
    // declarations name it so.
    DeclReader(Compiler* compiler, Module* module, uint32_t importFlags, uint32_t line,
               ExtFileList* imported, const char* headerPath, const char* headerText);
    ~DeclReader();
    DeclReader(const DeclReader&) = delete;
    DeclReader& operator=(const DeclReader&) = delete;

    // ---- Filing what the declaration file holds ----

    // The context of a key, made as a namespace when absent (unless noCreate); an empty
    // key is the pseudo-context "$types".
    ContextSym* FindContext(const std::string& key, bool noCreate);
    // The context of a structure, union or class (kind) with its name and parent.
    ContextSym* NewContext(const std::string& key, const std::string& name,
                           const std::string& parentKey, int32_t kind);
    void DefineNamespace(const std::string& key, const std::string& name,
                         const std::string& parentKey);
    // Files a declaration by key and, unless it is a macro, in its context's member
    // chain; a key already taken refuses it (deleted, false).
    bool AddToContext(ExtSym* declaration, const std::string& contextKey);
    // Files a declaration into a member table or the file table; false (deleted) when
    // its key is taken.
    static bool AddToTable(ExtSymTab* table, ExtSym* declaration);
    // Files a File element under its name; a name that an earlier declaration file named
    // marks the file as known.
    bool AddFile(ExtSym* file);

    ExtSymTab& Declarations() { return declarations; }
    ExtSymTab& Contexts() { return contexts; }
    ExtSymTab& Files() { return files; }

    // ---- Resolution ----

    // Resolves every declaration of a table, and each one's member table.
    void ResolveTable(ExtSymTab* table);
    // The declaration of a key beginning with "_", resolved; null otherwise.
    ExtSym* ResolveKey(const std::string& key);
    void Resolve(ExtSym* declaration);

    // ---- Symbols ----

    // Makes the symbols of every declaration of the header that no earlier import brought
    // in; names: the directive's names ("#NAME" selects a macro, "#all-define" all of
    // them). Answers the errors reported.
    int32_t AddDeclarations(const StringList* names, bool quiet);
    bool IsNewDeclaration(const ExtSym* declaration) const;

private:
    int32_t ImportType(ContextSym* context, ExtSym* declaration);
    int32_t ImportFunction(ContextSym* context, ExtSym* declaration, uint32_t flags);
    int32_t ImportVariable(ContextSym* context, ExtSym* declaration, uint32_t flags);
    void AddParameter(Procedure* procedure, const ExtSym* function, const ExtSym* argument,
                      uint32_t n);
    void ImportDefine(ExtSym* declaration);
    int32_t ImportMembers(ExtSym* type);
    int32_t ImportMember(ContextSym* scope, ExtSym* member);
    Class* DeclareClass(const char* name, const ExtSym* type);
    // A method of the current class, or a procedure of the module.
    Procedure* NewProcedure(const ExtSym* declaration, uint32_t flags);
    bool FileProcedure(Procedure* procedure);
    void AddEnumMembers(Symbol* enumeration, ExtSym* type, uint32_t line);
    int32_t EnterNamespacePath(ContextSym* context);
    int32_t EnterNamespace(const std::string& component);
    Namespace* DeclareNamespace(const std::string& name);
    void LeaveNamespaces();
    int32_t ReportClash(const ExtSym* declaration, int32_t code);
    // What every imported symbol takes: header position, block and link name.
    void MarkImported(Symbol* symbol, const ExtSym* declaration, const char* linkKey);
    std::string DeclarationFile(const ExtSym* declaration, bool asNamed) const;
    bool PrivateImport() const { return (importFlags & ImportPrivate) != 0; }
    uint32_t TypeFlags() const;
    uint32_t VariableFlags() const;

    Compiler* compiler;
    Module* module;
    Processor* processor = nullptr;
    int32_t codeType = 5;
    ExtSymTab declarations{ExtTableReader, "declarations"};
    ExtSymTab contexts{ExtTableReader, "contexts"};
    ExtSymTab files{ExtTableReader, "files"};
    uint32_t importFlags;
    uint32_t line;
    ExtFileList* imported;
    const char* headerPath;
    const char* headerText;
    Namespace* baseNamespace = nullptr;
    Struct* currentStruct = nullptr;
    Class* currentClass = nullptr;
    bool quiet = false;
};
