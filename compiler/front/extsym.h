// Declarations read from a header's declaration file, before they become symbols of the
// program: each element of the file is an ExtSym filed by its id; the C and C++ scopes
// that hold them are ContextSyms with their members in a chain; argument lists and
// enumeration values are ExtSymTabs of their declaration.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/core/symbol.h"
#include "compiler/core/symtab.h"

class ContextSym;
class ExtSymTab;

// What an element declares.
enum ExtSymKind : int32_t {
    ExtType = 2,  // typedef, fundamental, pointer, reference or cv-qualified type
    ExtNamespace = 3,
    ExtArray = 4,
    ExtStruct = 5,
    ExtUnion = 6,
    ExtClass = 7,
    ExtField = 8,
    ExtMethod = 9,
    ExtConstructor = 10,
    ExtDestructor = 11,
    ExtFunction = 12,
    ExtArgument = 13,
    ExtVariable = 14,
    ExtEnumeration = 15,
    ExtEnumValue = 16,
    ExtDefine = 17,
    ExtFile = 18,
};

// Attribute flags of a declaration, also its symbol flags.
enum ExtAttr : uint32_t {
    ExtAttrPublic = 0x1,
    ExtAttrProtected = 0x2,
    ExtAttrPrivate = 0x4,
    ExtAttrStatic = 0x8,
    ExtAttrVirtual = 0x10,
    ExtAttrAbstract = 0x20,
    ExtAttrFundamental = 0x4000,
    ExtAttrTypedef = 0x8000,
    ExtAttrPointer = 0x10000,
    ExtAttrReference = 0x20000,
    ExtAttrVolatile = 0x40000,
    ExtAttrConst = 0x80000,
    ExtAttrKnownFile = 0x100000,  // a file that an earlier import brought in
    ExtAttrHasDefault = 0x200000,
};

// Table values of member tables.
enum ExtTableValue : int32_t { ExtTableReader = 1, ExtTableArguments = 2, ExtTableEnumValues = 3 };

// One declaration. Its Symbol name is its key; its data type starts as the element's and
// becomes the resolved one; its value is the value of an enumeration value.
class ExtSym : public Symbol {
public:
    ExtSym(const char* key, int32_t kind, int32_t dataType);
    ~ExtSym() override;

    const char* Key() const { return Name(); }
    // The qualified name of the scope it belongs to ("ns::"), empty without one.
    std::string ContextName() const;
    // The arguments or enumeration values, made on first use.
    ExtSymTab* MemberTable(int32_t tableValue, const char* tableName);
    void MarkResolved() { resolved = true; }

    // What the element gave, and what resolution adds; the reader fills them.
    int32_t declKind;
    std::string declName;
    std::string typeRef;  // key of the type; after resolution the user type's name
    std::string extra;    // a class's base key, an argument's default text
    std::string fileKey;
    ExtSymTab* members = nullptr;
    ContextSym* context = nullptr;
    ExtSym* nextMember = nullptr;
    ExtSym* baseClass = nullptr;
    ExtSym* resolvedType = nullptr;
    int32_t lowBound = 0;
    int32_t highBound = 0;
    int32_t indirection = 0;
    uint32_t attrFlags = 0;
    bool resolving = false;  // set while its type chain is followed, so a loop ends
};

// A scope of declarations: a namespace (named with a trailing "::"), a structure, a union
// or a class. Its parent is its context.
class ContextSym : public ExtSym {
public:
    ContextSym(const char* key, int32_t kind) : ExtSym(key, kind, 0) {}

    void SetContextName(const char* text);
    const std::string& ScopeName() const { return scopeName; }
    // The parent's qualified name and its own; the global namespace is "::" in the
    // global form, else empty.
    std::string QualifiedName(bool globalForm);
    void AddMember(ExtSym* member);
    ExtSym* FirstMember() const { return firstMember; }

private:
    ExtSym* firstMember = nullptr;
    ExtSym* lastMember = nullptr;
    std::string scopeName;
    std::string qualified;
    bool qualifiedDone = false;
    bool global = false;
};

// A table of declarations by key (compared with case), walked in insertion order. It
// owns what it holds.
class ExtSymTab : public SymTab {
public:
    ExtSymTab(int32_t tableValue, const char* tableName);
    ~ExtSymTab() override;

    ExtSym* Find(const char* key) const { return static_cast<ExtSym*>(Lookup(key)); }
    ExtSym* Begin() const { return static_cast<ExtSym*>(Head()); }
    static ExtSym* Following(const ExtSym* s) { return static_cast<ExtSym*>(s->NextInTable()); }
    int32_t TableValue() const { return tableValue; }

private:
    int32_t tableValue;
};
