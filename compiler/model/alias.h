// Alias: a variable laid over another variable, its host, at a fixed offset: it has no
// storage of its own but names the host's bytes (or bits) with a type of its own. The
// host is a term, possibly indexed by constants, possibly another alias.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "compiler/model/variable.h"

class Alias : public BitVariable {
public:
    // The host given directly, at a bit offset.
    Alias(const char* name, int32_t dataType, Variable* host, uint32_t bitOffset, Block* block);
    // The host named by a term (owned), resolved by the check.
    Alias(const char* name, int32_t dataType, ExprTerm* hostTerm, Module* module);
    Alias(const char* name, const DimRecord* dims, int32_t dataType, ExprTerm* hostTerm,
          Module* module);
    ~Alias() override;

    using Variable::Emit;
    using Variable::EmitStrDesc;

    // Operations that differ from BitVariable, in slot order.
    int32_t Kind() const override;
    const char* KindName() const override;
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t AddressType() const override;
    void MarkUsed() override;
    void MarkUnused() override;
    bool IsReferenced() const override;
    bool ReferencedWithAliases() const override;
    uint32_t UseCount() const override;
    int32_t Check() override;
    void WriteListing(FILE* file) override;
    bool AddressKnown() const override;
    uint32_t Address() const override;
    VarVersion* VersionInBlock(Block* block) override;
    VarVersion* CurrentVersion() override;
    VarVersion* NewVersion(bool pinned) override;
    void SetCurrentVersion(VarVersion* version) override;
    void ResetVersion() override;
    bool IsAlias() const override;
    bool IsIndirect() const override;
    bool CNameIsAddress() const override;
    int32_t StorageClass() const override;
    bool HasAliases() const override;
    void CheckAddressUse() override;
    int32_t CheckHostAlignment() override;
    void EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                    uint32_t offset) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                     Expression* index, uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    void EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                       ExprTerm* qualifier, Expression* value) override;
    bool IsIntegral() const override;
    int32_t ConstIndexOffset(ExprList* indexes) override;
    uint32_t ByteOffset() const override;
    uint32_t BitShift() const override;
    Variable* Host() const override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;
    void BitNibAccessArgs(CodeGen* gen, Code* out, int32_t access, int32_t type, ExprList* indexes,
                          ExprTerm* qualifier, Expression* index, Expression* address,
                          uint32_t byteOffset, uint32_t bitOffset) override;

    uint32_t AliasByteOffset() const { return aliasByteOffset; }
    // The host is indirect and the alias is of a sub-byte type.
    bool IsIndirectSubByte() const;
    bool IsRecursive();
    // The final host along a chain of aliases; offset grows by each alias's ByteOffset.
    Variable* HostChain(uint32_t& offset);
    // The bit position, along the host chain when asked.
    uint32_t BitShiftChain(bool chain) const;
    // Computes the address and the place in the host, once.
    void Place();
    void WriteAccessCall(CodeGen* gen, Code* out, int32_t access, int32_t type, ExprList* indexes,
                         ExprTerm* qualifier) override;
    ExprTerm* HostTerm() const { return hostTerm; }

private:
    int32_t CheckHostTerm();
    int32_t CheckTargetIndexes();
    // Marks the module's own variables and aliases under a Public alias as named in the
    // header.
    void ExportHostChain();
    void MakeDummyHost();
    // Writing a full-byte alias in C turns off the build script setting that relies on
    // variables never being overlaid.
    void NoteCAccess();

    ExprTerm* hostTerm = nullptr;
    Variable* aliasHost = nullptr;
    uint32_t aliasByteOffset = 0;
    uint32_t bitOffset = 0;
    bool placed = false;
    bool recursionInProgress = false;
    bool recursive = false;
    bool alignmentChecked = false;
    mutable bool askingHost = false;
    // Set while its aliases are asked: a chain back to it answers no.
    mutable bool askingAliases = false;
    // Set while the host term is checked, which may check the host chain.
    bool resolving = false;
    // The stand-in host of a recursive alias, owned.
    std::unique_ptr<Variable> dummyHost;
};
