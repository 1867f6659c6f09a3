// ExprQualTerm: a term written as a chain of dotted parts, such as a.b(i).c: a module- or
// namespace-qualified name, an enumeration member written with its enumeration, a
// structure member reached through a structure variable, or an address property. Each
// part is a link of its own; binding decides which prefix of the chain names a symbol
// (folding the links it covers into one) and what the following links select, and code
// generation turns member selections into an offset added to the head variable's
// address.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/tree/term.h"

class ExprQualTerm : public ExprTerm {
public:
    // A link of the name (copied when asked), with its arguments.
    ExprQualTerm(const char* name, ExprList* args, bool parenthesised, bool copy, Block* block);
    // Copies the binding and clones the rest of the chain.
    ExprQualTerm(const ExprQualTerm& other);
    ~ExprQualTerm() override;

    // Puts a link at the end of the chain (taken over).
    void AppendQualifier(ExprQualTerm* link);
    // The variable the chain starts from; null when the head is no variable.
    Variable* Head() const;

    // Expression and term operations that answer for the whole chain.
    Expression* Clone(bool keepRefs) const override;
    int32_t RawType() const override;
    int32_t ConcreteType(uint32_t size) const override;
    bool SameAs(Expression* other) override;
    bool Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) override;
    bool Fold(int32_t wanted, int32_t mode) override;
    Symbol* GetSymbol() const override;
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    int32_t MarkUsage(int32_t mode) override;
    bool MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) override;
    char* ToString(char* text, uint32_t flags) override;
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;
    ExprTerm* LastLink() override;
    int32_t LinkCount() const override;
    ExprTerm* Link(int32_t position) override;
    const char* Text() const override;
    int32_t ArgCount() const override;
    Variable* VariableOf() const override;
    void GenerateWriteCode(CodeGen* gen, int32_t type, Code* code) override;
    void IncrementCode(CodeGen* gen, Code* code) override;
    void DecrementCode(CodeGen* gen, Code* code) override;
    void AssignStringCode(CodeGen* gen, Code* code, Expression* value) override;
    void AssignCode(CodeGen* gen, Code* code, Expression* value) override;

    // The head's variable and the constant member offset of a chain whose offset is
    // constant; null otherwise.
    Variable* HeadVariable(uint32_t& offset);
    // The byte offset of the selected member from the head variable's address (in bits
    // or nibbles for a Bit or Nibble member, unless inBytes asks for the address of its
    // byte), typed as the data address type; the type of the member goes to memberType.
    // Null when a link selects no member.
    Expression* MemberOffset(int32_t& memberType, bool inBytes = false);
    int32_t CheckBounds() override;
    // The first link after `from` whose member is reached through the address it holds
    // (for a write, not the member whose DataAddress is set); null when none.
    ExprQualTerm* ReferenceAfter(ExprQualTerm* from, bool write) const;
    // The C text of the member: the head variable with its indexes and the links.
    void WriteCMemberRef(CodeGen* gen, Code* code, bool address);
    // A single link without arguments.
    bool IsPlainName() const;
    // Cuts the last link off the chain and answers it (null for a single link).
    ExprQualTerm* DetachLast();

    ExprQualTerm* NextLink() const { return next; }
    int32_t BoundClass() const { return boundClass; }
    int32_t BoundType() const { return boundType; }
    Symbol* BoundSymbol() const { return boundSymbol; }
    int32_t NameOffset() const { return nameOffset; }

protected:
    ExprOperands GetOperands() const override;

private:
    void Unbind();
    // The link's own part of its text (after binding the text is the dotted prefix).
    std::string OwnPart() const;
    // Binds this link and the ones after it; prefix is the dotted text before this link.
    int32_t BindLinks(const std::string& prefix, int32_t mode, bool head);
    // A last link that is an address property makes this link the property.
    int32_t TakePropertyLink();
    bool FoldsNext(bool head) const;
    int32_t FoldNext();
    int32_t CheckLink(int32_t mode, uint32_t flags, bool head);
    int32_t CheckProperty();
    int32_t CheckClassLink(ExprQualTerm* before, int32_t mode, int32_t position);
    int32_t CheckElementAddress(int32_t mode, uint32_t flags);
    // Whether the chain selects a member of its head (a structure variable).
    bool SelectsMember() const;
    bool GenerateMethodCall(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags);
    // The increment (up) or decrement of the member.
    void StepCode(CodeGen* gen, Code* code, bool up);
    // The offset of the links after `from` up to `to` (the end when null).
    Expression* SegmentOffset(ExprQualTerm* from, ExprQualTerm* to, int32_t& memberType,
                              bool inBytes = false);
    // The C text of a member a variable of another memory reaches through reference
    // members: the parts of its RAM address, and its read or assignment.
    void WriteCReferencedParts(CodeGen* gen, Code* base, Code* offset, bool write);
    void WriteCReferenced(CodeGen* gen, Code* code, int32_t type, bool write, Expression* value);
    // The address of the data of a chain that passes through reference members.
    void PushReferencedAddress(CodeGen* gen, Code* code, bool write, int32_t& memberType);
    // The type a member selection reads: an address for DataAddress or wanted Ref.
    int32_t AccessType(int32_t wanted) const;

    int32_t boundClass = TermNone;
    int32_t boundType = 0;
    Symbol* boundSymbol = nullptr;
    ExprQualTerm* next = nullptr;
    int16_t nameOffset = 0;
    uint8_t bound = 0;
    // The address property a removed last link gave this one (0 none).
    int32_t property = 0;
};
