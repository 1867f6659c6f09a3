// Structure references. A variable of a structure type has no symbols of its own for its
// members; a StructRef stands for one member of one structure variable (its host): an
// alias of the host with the member's type, dimensions and flags that adds the
// member's offset wherever the host's address is used. A string member is represented
// by a string variable of its kind (the string proxy), so that the string code works on
// members unchanged. AggregateRef is the part shared with the members of class objects.
#pragma once

#include <cstdint>

#include "compiler/model/alias.h"

class Struct;
class StructMember;

class AggregateRef : public Alias {
public:
    AggregateRef(const char* name, int32_t dataType, Variable* host, Block* block);
    ~AggregateRef() override;

    using Variable::EmitCName;
    using Variable::EmitStrDesc;

    // Operations that differ from Alias, in slot order.
    const char* KindName() const override { return "member"; }
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    void SetCPrefix(const char* text, bool keep) override;
    bool IsPrivate() const override;
    bool IsReferenced() const override;
    uint32_t UseCount() const override;
    int32_t Check() override;
    void EmitInit(CodeGen* gen, Code* out) override;
    void EmitClear(CodeGen* gen, Code* out) override;
    void EmitDestroy(CodeGen* gen, Code* out) override;
    bool IsAlias() const override { return false; }
    void SetAddress(uint32_t address, bool tentative) override;
    void MarkMembersUsed() override;
    void MarkMembersUnused() override;
    bool HasAliases() const override { return false; }
    // A string member is of its member's kind: fixed, bounded or allocated.
    int32_t StringKind() const override { return stringProxy ? stringProxy->StringKind() : 0; }
    bool QueryCapability(int32_t code) const override;
    // Whether the host, and its own host for a member of a member, may be written.
    bool HostWritable() const;
    char* PrefixedName(const char* prefix) const override;
    char* NameCopy() const override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;
    void StrCast(CodeGen* gen, Code* out) override;
    // A Bit or Nibble member is packed in bytes of its own, which its C path names.
    void WriteAccessCall(CodeGen* gen, Code* out, int32_t access, int32_t type, ExprList* indexes,
                         ExprTerm* qualifier) override;
    void EmitCPackedBytes(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier) override;
    // A Bit or Nibble member passed by reference hands on the byte it starts, wherever the
    // packing of its structure put it.
    int32_t CheckPassedWhole(Block* scope, uint32_t atLine) override;
    int32_t CheckPassedBits(Block* scope, uint32_t atLine, ExprList* indexes, int32_t mode);
    // The TQVM access of a member is the host's access at the member's offset.
    void EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                    uint32_t offset) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                     Expression* index, uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    // A member that holds the address of its data is stepped through it.
    void EmitIncrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                       uint32_t offset) override;
    void EmitDecrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                       uint32_t offset) override;
    // The member's constant byte offset in the host.
    uint32_t HostQuery() const override { return MemberByteOffset(); }

    // The TQVM ops that read, write, increment or decrement a value of a type at the
    // address on the stack (with the index of its bits above it for Bit and Nibble); 0
    // where there is none: a read of a String, structure or object leaves its address.
    struct IndirectOps {
        uint8_t load, store, up, down;
    };
    static IndirectOps IndirectOpsOf(int32_t type);

    // A member that holds the address of its data: that address, read from the member's
    // cell (the element's cell of an array of addresses), with the element's offset of
    // an implicit one-dimensional array and the offset added.
    void PushReferencedData(CodeGen* gen, Code* out, Expression* index, uint32_t offset);
    void EmitReferencedStep(CodeGen* gen, Code* out, Expression* index, uint32_t offset, bool up);

    // AggregateRef operations, in slot order.
    // The member's byte offset in its host, and its bit offset through the argument.
    virtual uint32_t MemberOffset(uint32_t* bitOffset) const;
    virtual uint32_t MemberByteOffset() const { return MemberOffset(nullptr); }
    // The C text of the member: its name, the indexes and the qualifier chain.
    virtual void EmitCAccess(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                             ExprTerm* qualifiers, bool address);
    // The C name; an address asked for puts the string cast or "&" in front.
    virtual void EmitCName(CodeGen* gen, Code* out, int32_t type, bool address);

    // The element of an array of structures whose member is being written in C.
    void AppendIndex(uint32_t n);
    void SetIndexText(const char* text, bool copy);
    const char* IndexText(bool emptyWhenNone) const;
    void UpdateProxyName();
    void ClearElement();

    Variable* HostVariable() const { return hostVariable; }
    Variable* StringProxy() const { return stringProxy; }

protected:
    void MakeStringProxy(int32_t stringKind);
    // The host's text, the index text, ".", the C prefix and the name.
    char* MemberPath(char* hostText, bool withIndex) const;

    Variable* hostVariable = nullptr;
    Variable* stringProxy = nullptr;
    bool checking = false;
    char* indexText = nullptr;
};

class StructRef : public AggregateRef {
public:
    StructRef(Struct* structure, StructMember* member, Variable* host, const char* name,
              int32_t dataType, Block* block);
    ~StructRef() override;

    // Operations that differ from AggregateRef, in slot order.
    int32_t Kind() const override { return SymStructRef; }
    const char* CPrefix() const override;
    bool IsPrivate() const override;
    int32_t Check() override;
    int32_t CheckAccess(Block* from, uint32_t line) override;
    int32_t CheckIndexing(Block* block, uint32_t line, ExprList* indexes, int32_t mode) override;
    bool IsArray() const override;
    int32_t CheckPublicType() override;
    uint32_t MemberOffset(uint32_t* bitOffset) const override;

    Struct* Structure() const { return structure; }
    StructMember* Member() const { return member; }

private:
    Struct* structure;
    StructMember* member;
};

// The variable that holds a variable's data: a member lies in its host.
Variable* DataHolder(Variable* variable);
// The memory a variable's data lies in: RAM (SymVariable), Persistent or program memory.
int32_t DataMemory(Variable* variable);
// The bytes of one element of a structure or object variable.
uint32_t AggregateElementSize(Variable* variable);
