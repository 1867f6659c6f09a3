// Symbol: the base of every named thing of a program. It holds the name, data type,
// flags, scope and pass state, and the texts from which its C identifier is built.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "compiler/core/flagwords.h"
#include "compiler/core/nodepool.h"

class Block;
class Code;
class CodeGen;
struct CodeRef;
class Compiler;
class ExprList;
class Module;
class Procedure;
class SymTab;

// Result of Symbol::Kind.
enum SymKind : int32_t {
    SymVariable = 0,
    SymEnum = 1,
    SymEnumMember = 2,
    SymConstant = 3,
    SymAlias = 4,
    SymPinAlias = 5,
    SymProcedure = 6,
    SymLabel = 7,
    SymParameter = 8,
    SymReturnValue = 9,
    SymEnumConversion = 10,
    SymProgMem = 11,
    SymPersistent = 12,
    SymVarRef = 13,
    SymStringConstant = 14,
    SymStruct = 15,
    SymStructMember = 16,
    SymStructRef = 17,
    SymNamespace = 18,
    SymClass = 19,
    SymClassMember = 20,
    SymClassRef = 21,
    SymMethod = 22,
    SymAmbiguousRef = 23,
    SymExactMatch = 24,
    SymOther = 25,
};

// Flag-word bits used by every symbol class; the subclasses define further bits.
enum SymFlag : uint32_t {
    SymPublic = 0x1,
    SymProtected = 0x2,
    SymPrivate = 0x4,
    SymAccessMask = 0x7,
    SymExternalCName = 0x80,
    SymExternalFile = 0x100,
    SymCaseSensitive = 0x200,
};

// Class attribute bits of the flag word of classes and their members, besides the access
// bits of SymFlag.
enum ClassAttr : uint32_t {
    ClassStatic = 0x8,      // a member or method without object
    ClassVirtual = 0x10,    // a method reached through the virtual table
    ClassAbstract = 0x20,   // a class without objects of its own; a method without body
    ClassFinal = 0x40,      // a class no class may extend
    ClassCpp = 0x1000,      // a class written as a C++ class
    ClassConst = 0x800000,  // a method that leaves its object alone
};

// Mode bits of a C definition pass. The table pass (SymTab::EmitCDefinitions) hands its
// mode on to each symbol's EmitCDefinition, and the two read some bits each their own way.
enum CDefMode : uint32_t {
    // A symbol writes its definition (with initializer); the table pass takes classes too.
    DefDefinition = 0x1,
    // A symbol writes an extern declaration; the table pass leaves private symbols out; a
    // structure writes its typedef in this pass when it is public.
    DefExtern = 0x2,
    // Extern declarations of class members; a structure that is not public writes its
    // typedef in this pass.
    DefExternMember = 0x200,
    // The table pass writes type declarations alone.
    DefTypesOnly = 0x400,
    // The table pass writes type declarations beside the other definitions.
    DefWithTypes = 0x800,
    // Locals of a block that jumps enter from outside: they keep their storage for the
    // program's run (static), so that a jump back into the block finds their values.
    DefLasting = 0x1000,
};

// Visibility given by the holding table.
enum SymVisibility : int32_t { VisPublic = 0, VisModule = 1, VisLocal = 2 };

class Variable;

class Symbol : public PooledNode {
public:
    // A symbol's name is kept in the program's name store; without copy the symbol borrows
    // the text, which must outlive it.
    Symbol(const char* name, int32_t dataType, Block* block, uint32_t flags);
    Symbol(const char* name, int32_t dataType, uint32_t flags);
    Symbol(const char* name, bool copy);
    Symbol();
    Symbol(const Symbol& other);
    Symbol& operator=(const Symbol&) = delete;
    virtual ~Symbol();

    virtual int32_t Kind() const;
    // The symbol as a Variable, or null: a kind test that costs one call, not a type search.
    virtual Variable* VariableSelf();
    virtual const char* KindName() const;
    virtual bool IsSystemDefined() const;
    virtual int32_t StringKind() const;
    virtual const char* DataTypeName() const;
    virtual bool IsAggregate() const;
    virtual void SetFlags(uint32_t value);
    virtual void SetFlagsMasked(uint32_t value);
    void MarkPrivate();
    virtual void ClearFlags(uint32_t bits);
    virtual const char* Name() const;
    virtual const char* NameBody() const;
    virtual void Emit(CodeGen* gen, Code* out);
    virtual void SetCPrefix(const char* text, bool keep);
    virtual const char* CPrefix() const;
    virtual const char* NamespacePrefix(uint32_t flags) const;
    virtual const char* ExternPrefix() const;
    virtual const char* BlockPrefix() const;
    virtual bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags);
    virtual bool EmitStaticDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags);
    virtual void EmitCType(CodeGen* gen, Code* out);
    virtual void EmitCName(CodeGen* gen, Code* out, uint32_t flags);
    virtual int32_t ScopeDepth() const;
    virtual void EmitDeclaration(CodeGen* gen, FILE* file);
    virtual Block* TableOwner() const;
    virtual void SetDataType(int32_t value);
    virtual int32_t DataType() const;
    virtual int32_t AddressType() const;
    virtual uint32_t ValueMask() const;
    virtual uint32_t DataSize() const;
    virtual bool StateFlag() const;
    virtual void SetStateFlag(bool value);
    virtual bool LoopFlag() const;
    virtual void SetLoopFlag(bool value);
    virtual bool IsPrivate() const;
    virtual Symbol* ConstantElement(ExprList* indexes, uint32_t* offset);
    virtual int32_t ScopeClass() const;
    virtual void SetBlock(Block* value);
    virtual bool IsModulePrivate() const;
    virtual void SetOwnerInfo(Symbol* value);
    virtual void SetClass(Symbol* value);
    virtual uint32_t BlockOptionBits() const;
    virtual uint32_t WarningBits() const;
    virtual void MarkUsed();
    virtual void MarkUnused();
    // MarkUsed or MarkUnused by the flag.
    void MarkUse(bool used) {
        if (used)
            MarkUsed();
        else
            MarkUnused();
    }
    virtual bool IsReferenced() const;
    virtual uint32_t UseCount() const;
    virtual bool IsDataItem() const;
    virtual int32_t CheckIdentifier();
    virtual int32_t Resolve();
    virtual int32_t Check();
    virtual void Finish();
    virtual int32_t CheckWith(void* context, uint32_t flags);
    virtual int32_t ResolveMembers();
    virtual int32_t CheckMembers();
    virtual int32_t CheckMemberSpecials();
    virtual int32_t CheckConstruction();
    virtual void PropagateLevel(int16_t level);
    virtual int32_t CheckSpecial();
    virtual int32_t CheckAccess(Block* from, uint32_t flags);
    virtual int32_t CheckAfterParse();
    virtual void WriteListing(FILE* file);
    virtual char* QualifiedName(char* text);
    virtual bool RaiseLevel(int16_t value);
    virtual void TypeArguments(ExprList* args);
    virtual void SetLevel(int16_t value);
    virtual void EmitValue(CodeGen* gen, Code* out, int32_t mode);
    virtual void EmitInit(CodeGen* gen, Code* out);
    virtual void EmitClear(CodeGen* gen, Code* out);
    virtual void EmitDestroy(CodeGen* gen, Code* out);
    virtual bool AddressKnown() const;
    virtual uint32_t Address() const;
    virtual void PlaceAt(uint32_t address);
    virtual Code* CodeBuffer() const;
    virtual uint32_t CodeSize() const;
    virtual bool OutputFlag() const;
    virtual void SetOutputFlag(bool value);
    virtual void AttachNote(Symbol* dependent, uint32_t offset);
    virtual void AddSize(Symbol* member, uint32_t offset);

    // Without copy the text (allocated with malloc) is stored and freed.
    void SetName(const char* text, bool copy);
    void SetSortName(const char* text, bool copy);
    const char* SortName() const { return rare ? rare->sortName : nullptr; }
    bool SameSortName(const Symbol* other) const;
    void SetLinkName(const char* text);
    const char* LinkName() const { return rare ? rare->linkName : nullptr; }
    void SetExplicitCName(const char* text);
    const char* ExplicitCName() const { return rare ? rare->explicitCName : nullptr; }
    void SetFlagBits(uint32_t bits, uint32_t mask);
    uint32_t Flags() const { return flags; }
    bool HasExternalCName() const { return (flags & SymExternalCName) != 0; }
    Symbol* GetClass() const;
    Block* GetOwnerBlock() const;
    Block* GetBlock() const { return block; }
    Compiler* GetCompiler() const;
    Module* GetSystemModule() const;
    Module* GetModule() const;
    int32_t LanguageMode() const;
    int32_t CodeGenKind() const;
    bool TargetIsAvr() const;
    bool TargetUsesProgMem() const;
    void RequireVersion(const char* text);
    void RequireVersionNumbers(uint32_t major, uint32_t minor, uint32_t build);
    Symbol* FindHelperProc(const char* name, ExprList* args, uint32_t flags);
    // The compiler's runtime helper of a key, marked used; kept when unreferenced code
    // is dropped from this symbol's block.
    Procedure* GetTypeHelperProc(CodeGen* gen, int32_t key);
    void AppendNotes(CodeRef* chain);
    void ReleaseNotes();
    CodeRef* Notes() const { return notes; }
    void EmitNamespaceChain(CodeGen* gen, Code* out);
    void EmitPublicName(CodeGen* gen, Code* out, const char* macroArgument, uint32_t flags,
                        Symbol* cls);
    bool NameIs(const char* text) const;
    // The folded key of the name, made when the name is set.
    uint32_t NameKey() const { return nameKey; }
    // An opcode and the symbol's address in n bytes; an address not yet known is left
    // zero and recorded for the image writer.
    void EmitRef(Code* out, uint8_t opcode, uint32_t n);
    int32_t Error(int32_t severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int32_t ErrorAt(uint32_t line, int32_t severity, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Plain accessors of the fields.
    bool CheckDone() const { return checkDone; }
    bool IsResolved() const { return resolved; }
    bool IsFinished() const { return finished; }
    int32_t Category() const { return category; }
    void SetCategory(int32_t value) { category = static_cast<int8_t>(value); }
    // The enclosing namespace, the owning class and the qualifier stop are held as
    // symbols: their classes derive from Symbol.
    Symbol* GetNamespace() const { return rare ? rare->nameSpace : nullptr; }
    void SetNamespace(Symbol* value) { SetRareLink(&RareFields::nameSpace, value); }
    Symbol* ClassField() const { return rare ? rare->cls : nullptr; }
    Symbol* QualifierStop() const { return rare ? rare->qualifierStop : nullptr; }
    void SetQualifierStop(Symbol* value) { Rare().qualifierStop = value; }
    Symbol* Owner() const { return rare ? rare->owner : nullptr; }
    void SetIdentifierCheck(bool value) { identifierCheck = value; }
    bool IdentifierCheck() const { return identifierCheck; }
    SymTab* Table() const { return table; }
    void SetTable(SymTab* value) { table = value; }
    uint32_t Line() const { return line; }
    void SetLine(uint32_t value) { line = value; }
    uint32_t Value() const { return value; }
    void SetValue(uint32_t v) { value = v; }
    bool IsKept() const { return kept; }
    void SetKept(bool v) { kept = v; }
    bool UndefineAtBlockEnd() const { return undefineAtBlockEnd; }
    void SetUndefineAtBlockEnd(bool v) { undefineAtBlockEnd = v; }
    int32_t Visibility() const { return visibility; }
    void SetVisibility(int32_t v) { visibility = static_cast<int8_t>(v); }
    int16_t Level() const { return level; }
    void SetWarningWord(uint32_t v) { warningWord = v; }
    Symbol* NextInTable() const { return next; }
    void SetNextInTable(Symbol* s) { next = s; }
    Symbol* PreviousInTable() const { return previous; }
    void SetPreviousInTable(Symbol* s) { previous = s; }
    Symbol* Replacement() const { return rare ? rare->replacement : nullptr; }
    void SetReplacement(Symbol* s) { Rare().replacement = s; }
    int32_t OverloadOrdinal() const { return overloadOrdinal; }
    void SetOverloadOrdinal(int32_t v) { overloadOrdinal = v; }
    bool SkipInOrdinalLookup() const { return skipInOrdinalLookup; }
    void SetSkipInOrdinalLookup(bool v) { skipInOrdinalLookup = v; }
    const char* ExternalFile() const { return rare ? rare->externalFile : nullptr; }
    void SetExternalFile(const char* file) { Rare().externalFile = file; }

protected:
    int32_t VReport(uint32_t atLine, int32_t severity, bool viaExternalFile, const char* format,
                    va_list args);
    // The C prefix set for this symbol, or null.
    const char* OwnCPrefix() const { return rare ? rare->cPrefix : nullptr; }

    // Texts and links that few symbols have, kept apart so that the others do not carry
    // them; the record is made when the first of them is set. Only the symbols of
    // namespaces, classes and structures have an enclosing namespace, class or owner.
    struct RareFields {
        Symbol* nameSpace = nullptr;
        Symbol* cls = nullptr;
        Symbol* owner = nullptr;
        Symbol* qualifierStop = nullptr;
        Symbol* replacement = nullptr;
        char* sortName = nullptr;
        char* cPrefix = nullptr;
        char* explicitCName = nullptr;
        char* linkName = nullptr;
        const char* externalFile = nullptr;
    };
    RareFields& Rare();
    // Sets a link of the record; a null link where there is no record makes none.
    void SetRareLink(Symbol* RareFields::*field, Symbol* value) {
        if (rare || value) Rare().*field = value;
    }

    const char* name = nullptr;
    Block* block = nullptr;
    SymTab* table = nullptr;
    CodeRef* notes = nullptr;
    Symbol* next = nullptr;
    Symbol* previous = nullptr;
    RareFields* rare = nullptr;
    uint32_t flags = 0;
    int32_t dataType = 0;
    uint32_t line = 0;
    uint32_t useCount = 0;
    uint32_t value = 0;
    uint32_t warningWord = 0;
    int32_t overloadOrdinal = 0;
    uint32_t nameKey = 0;
    int16_t level = -1;
    int8_t category = 6;
    int8_t visibility = VisLocal;
    bool checkDone : 1 = false;
    bool resolved : 1 = false;
    bool finished : 1 = false;
    bool identifierCheck : 1 = true;
    bool stateFlag : 1 = true;
    bool loopFlag : 1 = true;
    bool kept : 1 = false;
    bool undefineAtBlockEnd : 1 = false;
    bool skipInOrdinalLookup : 1 = false;
};

// A symbol (or null) as a Variable, or null when it is none.
inline Variable* AsVariable(Symbol* symbol) { return symbol ? symbol->VariableSelf() : nullptr; }
