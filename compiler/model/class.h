// Classes: structure types with methods. A Class adds to a structure one optional base
// class, included classes (mixins) whose members it takes over, methods with the special
// roles constructor ("_Create"), destructor ("_Destroy") and assignment ("_Assign"),
// access control, and virtual methods reached through a table in program memory. Its
// members live in the table of its ClassBlock, the scope its methods are declared in.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/model/structure.h"

class AltSymTab;
class ClassHelperProc;
class ClassMember;
class Method;
class MixinMember;
class ProgVar;
class StorageAllocator;

// The role of a method by its name.
enum SpecialKind : int32_t {
    SpecialNone = 0,
    SpecialCreate = 1,
    SpecialDestroy = 2,
    SpecialAssign = 3,
};

// The special kind of a name ("_Create", "_Destroy", "_Assign", any case); 0 for others.
int32_t SpecialKindOf(const char* name);
// The name of a special kind.
const char* SpecialName(int32_t kind);

// The helper procedures a class may own, at most one of each kind.
enum ClassHelperKind : int32_t {
    HelperVtblInit = 0,
    HelperInit = 1,
    HelperInitN = 2,
    HelperDelete = 3,
    HelperDeleteN = 4,
    HelperAssign = 5,
    HelperAssignN = 6,
    ClassHelperKinds = 7,
};

// "vt__this_" and the class name: the C name of the object parameter.
constexpr const char* ObjectNamePrefix = "vt__this_";
// The name of the object parameter of methods.
constexpr const char* ObjectParamName = "_this";

class Class;

// The scope of a class: its member table, its base classes' scopes and the members it
// takes over from its included classes. Data members are not found here: methods reach
// them through the member references of their object.
class ClassBlock : public NamespaceBlock {
public:
    ClassBlock(Block* parent, Class* owner);
    ~ClassBlock() override;

    int32_t BlockType() const override { return BlockClass; }
    Symbol* LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) override;

    Class* OwnerClass() const;
    // The class's own table, its ancestors' and the members taken over from included
    // classes; nothing outside the class.
    Symbol* LookupMembers(const ScopeName& name, uint32_t flags);
};

class Class : public Struct {
public:
    Class(const char* name, Module* module, uint32_t flags, const char* baseName,
          StringList* includedNames);
    ~Class() override;

    // Symbol operations, in slot order.
    int32_t Kind() const override { return SymClass; }
    const char* KindName() const override { return "Class"; }
    const char* CPrefix() const override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t DataType() const override { return DtypeClass; }
    void MarkUsed() override;
    void MarkUnused() override;
    int32_t Resolve() override;
    int32_t Check() override;
    int32_t ResolveMembers() override { return ResolveMethods(); }
    int32_t CheckMembers() override { return CheckMethods(); }
    int32_t CheckMemberSpecials() override { return CheckMethodSpecials(); }
    int32_t CheckSpecial() override { return AssignVirtualSlots(); }
    int32_t CheckAfterParse() override;
    void PropagateLevel(int16_t level) override;
    void Finish() override;
    void EmitClear(CodeGen* gen, Code* out) override;
    void EmitDestroy(CodeGen* gen, Code* out) override;
    void WriteListing(FILE* file) override;
    void EmitDeclaration(CodeGen* gen, FILE* file) override;
    SymTab* MemberSymTab() const override { return memberTable; }
    bool AddMemberSlot(Symbol* symbol) override { return AddMember(symbol); }

    // Struct operations.
    bool NeedsAttr(uint32_t mask) const override;
    // What an object of the class needs where a structure holds it: set-up for a table
    // pointer or a constructor, release for a destructor, assignment for an assignment
    // method; nothing for a C++ class, whose objects its own compiler builds.
    uint32_t ObjectNeeds() const;
    // The methods that build, release and assign an object a structure holds, marked.
    void MarkObjectMethods(bool used);

    // ---- Declaration (the front end) ----
    using Namespace::AddMember;
    // A data member; a mixin member with mixin. Null for an empty name, no block or a
    // name already taken (reported at the line).
    ClassMember* AddMember(const char* name, const DimRecord* dims, int32_t dataType,
                           const char* typeName, uint32_t flags, Block* block, uint32_t line,
                           bool mixin);
    // A class-level variable (a Static member, or any variable the body declares that is
    // not an object member), made by the block's variable factory.
    Variable* AddVariable(const char* name, const DimRecord* dims, int32_t dataType,
                          const char* typeName, uint32_t flags, Block* block, uint32_t line);
    bool AddMethodProc(Method* method);
    Symbol* AddConstant(const char* name, int32_t dataType, Expression* value, uint32_t flags);
    Symbol* AddEnum(const char* name, uint32_t flags);
    Symbol* AddStruct(const char* name, uint32_t flags);
    Symbol* AddUnion(const char* name, uint32_t flags);
    // The end of the class body: the default constructors are picked and the missing
    // special methods made.
    void AddDefaultMethods();
    Method* CreateMethod(const char* name, int32_t dataType, uint32_t flags);
    void SetDefaultAccess(uint32_t access) { defaultAccess = access; }
    uint32_t DefaultAccess() const { return defaultAccess; }
    // The access a member declared without one gets: the section's, else the given.
    uint32_t AccessDefaulted(uint32_t flags, uint32_t fallback) const;

    // ---- Lookup and relations ----
    // A member by name: "Name::member" names this class's own member; other names are
    // sought here, in the ancestors and, with mixins, among the members taken over.
    Symbol* FindMember(const char* name, bool withMixins);
    Symbol* Find(const char* name) { return FindMember(name, true); }
    // A member named with the class ("Class::name"); of a method's overloads the one the
    // arguments fit.
    Symbol* LookupScoped(const char* name, ExprList* args);
    // b is a or an ancestor of a.
    static bool IsDerivedFrom(const Class* a, const Class* b);
    bool IsSameOrDerived(const Class* other) const;
    // The other class is this one, or (when allowed) derived from it.
    bool IsClassOf(const Class* other, bool derivedAllowed) const;
    bool IsClassOfExpr(Expression* expression, bool derivedAllowed) const;
    // The class of an object expression (a term of a class type); null otherwise.
    static Class* ClassOfExpr(Expression* expression);
    bool Contains(const Class* other) const;
    bool IncludesClass(const Class* other) const;
    MixinMember* MixinMemberFor(const Class* other) const;
    bool IsMemberName(const Symbol* symbol);
    static bool IsOrdinaryMemberName(const char* name);
    Method* FindBySignature(const char* signature, bool ownOnly) const;
    void AddSignature(Method* method, const char* signature);

    // ---- Special methods ----
    Method* DefaultConstructor(bool ownOnly) const;
    Method* Destructor(bool ownOnly) const;
    Method* AssignMethod(bool ownOnly) const;
    Method* OwnSpecialMethod(int32_t kind) const;
    Method* OptionalArgsConstructor() const { return optionalArgsConstructor; }
    Method* FirstConstructor() const { return firstConstructor; }
    int32_t CheckConstructorArgs(Block* block, uint32_t line, ExprList* args);
    // The constructor an object initializer names, with its arguments; answers errors.
    int32_t FindConstructor(Expression* initializer, Block* block, uint32_t line,
                            Method*& constructor, ExprList*& args);
    int32_t CheckAssignMethod();

    // ---- Resolution and checks ----
    int32_t ResolveMixins();
    int32_t ImportMixinMembers();
    int32_t CheckMixinConflicts();
    int32_t ResolveMethods();
    int32_t CheckMethods();
    int32_t CheckMethodSpecials();
    void FlowPass(int16_t pass);
    int32_t LayoutMember(AggregateMbr* member, uint32_t& bitPosition) override;
    // The member-reference table of an object variable: one reference per data member of
    // the class, its ancestors and its included classes.
    SymTab* BuildMemberRefs(Variable* object);

    // ---- Virtual tables ----
    int32_t AssignVirtualSlots();
    static void PrepareClassTables(ObjPtrList& classes);
    void MarkVirtualUses();
    void NumberUsedVirtuals();
    static void WriteVirtualTables(ObjPtrList& classes, CodeGen* gen, UniquePtrList* output);
    void WriteTables(CodeGen* gen, UniquePtrList* output);
    void WriteVirtualTable(CodeGen* gen, UniquePtrList* output, ObjPtrList& table,
                           MixinMember* member);
    // The listing of the class's table, and of a table and its data in general: each
    // entry's bytes and the method it reaches.
    void ListVirtualTable(FILE* file);
    static void ListTable(FILE* file, ObjPtrList& table, ProgVar* variable);
    // The methods a call through a slot can reach; null when no class covers it.
    SymList* SlotOverrides(int32_t slot) const;
    void PushTableAddress(Code* code);
    void InitTablePointer(CodeGen* gen, Code* code, Symbol* object, uint32_t indent);
    uint32_t VtblPtrOffset() const;
    // "bc." for each class up to the owner of the table pointer, then its C name.
    void WritePointerPath(CodeGen* gen, Code* out);
    // The C name of the table: the class's C name, then "_" and the member's for a
    // mixin member's table, then "__vtbl".
    void WriteTableName(CodeGen* gen, Code* out, MixinMember* member);
    ProgVar* NewTableVariable(MixinMember* member);

    // ---- C and C++ declarations ----
    void WriteCStruct(int32_t level, CodeGen* gen, Code* out, uint32_t flags);
    void WriteCppDeclaration(int32_t level, CodeGen* gen, Code* out, uint32_t flags);
    void WriteDispatchMacro(CodeGen* gen, Code* out, Method* method);
    // The object-parameter C name of the class ("vt__this_" and its name).
    const char* ObjectName();
    // The static initializer of an object (C++ classes): the constructor's arguments.
    void WriteStaticInit(CodeGen* gen, Code* out, Variable* variable, uint32_t rowLength);

    // ---- Helpers and generated code ----
    ClassHelperProc* GetHelper(CodeGen* gen, int32_t kind);
    ClassHelperProc* InitHelper(CodeGen* gen, bool arrayForm);
    ClassHelperProc* DeleteHelper(CodeGen* gen, bool arrayForm);
    ClassHelperProc* AssignHelper(CodeGen* gen, bool arrayForm);
    // The helper of a kind when it was made (null otherwise).
    ClassHelperProc* HelperOf(int32_t kind) const { return helperProcs[kind]; }
    bool NeedsHelper(int32_t kind) const;
    void AddHelperProc(Procedure* procedure);
    // "$" + block + "_" + class + "_init" in TQVM code; "_init" (or "init") in C.
    char* HelperName(CodeGen* gen, int32_t kind) const;
    // The call of "$objectIterator" on the object address pushed: the procedure is called
    // for each of the count objects of the size.
    static void EmitIteratorCall(Code* code, Procedure* caller, Procedure* procedure,
                                 uint32_t count, uint32_t size);
    void EmitConstruct(CodeGen* gen, Code* code, Variable* variable, uint32_t first);
    void EmitConstructorCall(CodeGen* gen, Code* code, Variable* object, Method* constructor,
                             ExprList* args, uint32_t element);
    void EmitConstructorCallOn(CodeGen* gen, Code* code, Code* address, Method* constructor,
                               ExprList* args, uint32_t indent, bool enabled);
    void EmitDestroyVariable(CodeGen* gen, Code* code, Variable* variable);
    void EmitDestroy(CodeGen* gen, Code* code, Code* address, uint32_t indent, uint32_t count);
    void EmitDeleteHelperCall(CodeGen* gen, Code* code, Code* address, uint32_t count);
    void EmitVtblInitCall(CodeGen* gen, Code* code, Variable* variable);
    void EmitAssign(CodeGen* gen, Code* code, Code* destination, Code* source, uint32_t extra,
                    uint32_t count);
    void MarkAssignmentUsed(bool markMethod);
    void EmitMemberAssignments(uint32_t indent, CodeGen* gen, Code* code, Method* method);
    bool DeclaresMembers() const;
    uint32_t GenerateCode(CodeGen* gen, UniquePtrList* output);
    void FileMembers(StorageAllocator* allocator, CodeGen* gen);
    bool FlowAssignMethod(int16_t pass);
    // The C prologue of a constructor and the C epilogue of a destructor.
    void EmitConstructorPrologue(CodeGen* gen, Code* out, Method* constructor);
    void EmitSpecialEpilogue(CodeGen* gen, Code* out, Method* method);

    // ---- Fields ----
    ClassBlock* GetClassBlock() const { return static_cast<ClassBlock*>(memberBlock); }
    Class* Base() const { return base; }
    const char* BaseName() const { return baseName; }
    StringList* IncludedNames() const { return includedNames; }
    const SymList& MixinMembers() const { return mixinMembers; }
    AltSymTab* MixinImports() const { return mixinImports; }
    const SymList& DerivedClasses() const { return derivedClasses; }
    bool HasVirtual() const { return hasVirtual; }
    void SetHasVirtual() { hasVirtual = true; }
    void SetNeedsVtablePointer() { needsVtablePointer = true; }
    bool NeedsVtablePointer() const { return needsVtablePointer; }
    ClassMember* VtablePointerMember() const { return vtablePointerMember; }
    bool OwnsVtablePointer() const { return ownsVtablePointer; }
    ProgVar* VtableVariable() const { return vtableVariable; }
    ObjPtrList& VirtualTable() { return virtualTable; }
    int32_t FirstSlot() const { return firstSlot; }
    int32_t SlotCount() const { return slotCount; }
    int32_t UsedSlotCount() const { return usedSlotCount; }
    uint32_t BaseSize() const { return baseSize; }
    bool HasArrayMember() const { return hasArrayMember; }
    int32_t DerivedUseCount() const { return derivedUseCount; }
    void CountDerivedUse(bool add);
    const char* ExternalScope() const { return externalScope; }
    uint32_t UsedConstructorCount() const { return usedConstructorCount; }
    bool AssignmentUsed() const { return assignmentUsed; }
    bool NeedsDefaultInit() const { return needsDefaultInit; }
    bool IsCpp() const { return (flags & ClassCpp) != 0; }
    bool IsExternal() const { return (flags & SymExternalCName) != 0; }
    bool IsImported() const { return (flags & SymExternalFile) != 0; }

private:
    void FileSpecial(Method* method);
    // The method overrides another: both become virtual, and the classes between them
    // (from the class the override comes from) get tables.
    static void MarkOverride(Class* from, Method* method, Method* overriddenMethod);
    Method* GenerateSpecial(const char* name);
    Symbol* FileNestedType(Symbol* type, uint32_t flags);
    bool NameTaken(const char* name, Block* block, uint32_t line);
    void MarkSpecials(bool used);
    void MarkUses(bool used);
    void MarkSymbol(bool used);
    int32_t ResolveBase();
    int32_t ResolveOverrides();
    int32_t ResolveMixinName(const char* name);
    int32_t ImportClassMembers(Class* from, MixinMember* member);
    int32_t ImportMethod(Method* method, Symbol* present);
    int32_t CheckImportedMethods(Symbol* imported, Class* mixinClass);
    int32_t CheckBody();
    void MakeVtablePointer();
    int32_t CheckMemberEntry(Symbol* symbol, uint32_t& bitPosition);
    int32_t CheckMissingAbstracts();
    void CollectAbstracts(const Class* from, StringList& signatures) const;
    void AddSlotOverride(Method* method);
    void AddMemberRefs(const Class* from, SymTab* source, SymTab* target, Variable* object,
                       bool mixin);
    void WriteTableData(CodeGen* gen, Code* out);
    void WriteHelperPrototypes(CodeGen* gen, Code* out, bool privateOnes);
    void WriteStructHelperDecls(CodeGen* gen, Code* out, int32_t level, uint32_t& current);

    bool busy = false;
    bool methodsChecked = false;
    bool numbered = false;
    bool marked = false;
    bool marksDone = false;
    char* baseName = nullptr;
    Class* base = nullptr;
    StringList* includedNames = nullptr;
    SymList mixinMembers;
    char* thisName = nullptr;
    bool slotsAssigned = false;
    bool afterParseChecked = false;
    uint32_t defaultAccess = 0;
    SymTab* signatureTable = nullptr;
    AltSymTab* mixinImports = nullptr;
    ObjPtrList virtualTable;
    ProgVar* vtableVariable = nullptr;
    bool needsVtablePointer = false;
    ClassMember* vtablePointerMember = nullptr;
    bool ownsVtablePointer = false;
    bool tablesWritten = false;
    bool hasVirtual = false;
    bool ownAbstracts = false;
    int32_t firstSlot = 0;
    int32_t slotCount = 0;
    int32_t usedSlotCount = 0;
    uint32_t baseSize = 0;
    bool hasArrayMember = false;
    int32_t derivedUseCount = 0;
    SymList derivedClasses;
    char* externalScope = nullptr;
    Method* defaultConstructor = nullptr;
    Method* optionalArgsConstructor = nullptr;
    Method* firstConstructor = nullptr;
    Method* destructor = nullptr;
    Method* assignMethod = nullptr;
    uint32_t usedConstructorCount = 0;
    bool assignmentUsed = false;
    bool needsDefaultInit = false;
    ObjPtrList slotOverrides;
    ClassHelperProc* helperProcs[ClassHelperKinds] = {};
    uint32_t filedHelpers = 0;  // bit per kind: the compiler's helper table owns it
    ObjPtrList extraHelpers;
};

// A pending fixup of a table address: a place in a code buffer that receives the
// address of a table not yet made.
struct TableFixup {
    Code* code;
    uint32_t position;
};

// 0 without an owning class, 2 for a C++ class, 1 otherwise.
int32_t ClassStyle(const Symbol* symbol);
