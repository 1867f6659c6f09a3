// Code generators: the exact spelling of literals and symbol references in
// generated C and C++ text. Native targets write through Native_CodeGen; TQVM
// targets own a TQVM_CodeGen whose operations write nothing, because bytecode
// goes straight into the code buffers.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "compiler/core/code.h"
#include "compiler/core/symtab.h"

class Procedure;
class Symbol;
class UserType;

class CodeGen {
public:
    explicit CodeGen(uint32_t mode);
    virtual ~CodeGen();
    CodeGen(const CodeGen&) = delete;
    CodeGen& operator=(const CodeGen&) = delete;

    // Answers the mode in force afterwards.
    virtual uint32_t SetMode(uint32_t codeType);
    virtual void EmitSymbolType(Symbol* symbol, Code* code, const char* prefix, const char* suffix);
    virtual void EmitSymbolName(Symbol* symbol, Code* code, const char* prefix, const char* suffix);
    virtual void EmitReal(double value, Code* code);
    // The format is the caller's own, with one conversion of a 32-bit int.
    virtual void EmitFormatted(uint32_t value, const char* format, Code* code, bool longSuffix);
    virtual void EmitInteger(uint32_t value, bool isSigned, Code* code, bool longSuffix);
    virtual void EmitTypedConstant(uint32_t value, int32_t dataType, Code* code);
    virtual void EmitBoolean(bool flag, Code* code);
    virtual void EmitFloatBits(double value, Code* code);
    virtual void EmitString(const uint8_t* bytes, uint32_t length, Code* code);
    virtual void EmitStringLiteral(const uint8_t* bytes, uint32_t length, Code* code);
    virtual void EmitIndent(uint32_t count, Code* code);

    // True when this generator writes C or C++ text.
    bool IsC() const { return IsCCodeType(static_cast<int32_t>(mode)); }
    uint32_t mode;
    // The procedure whose code is being written, and the depth of the atomic blocks
    // around it: register access code differs inside interrupt routines and atomic
    // blocks.
    Procedure* currentProcedure = nullptr;
    uint32_t atomicNesting = 0;
    // The user types whose C declarations are still to be written, each after the types
    // it depends on.
    SymList symbols;
    // The listed types, and the types they need at any depth: a type that none of them
    // needs goes to the end without a search of the list.
    std::unordered_set<const UserType*> queuedTypes, neededTypes;

    // Lists the type before the first listed type that depends on it; a listed type
    // stays where it is.
    void QueueTypeDecl(UserType* type);
    // Writes the declarations of the listed types in order and empties the list.
    void WriteTypeDecls(Code* code);
};

// True for a C or C++ generator; a missing generator writes TQVM code.
inline bool WritesC(const CodeGen* gen) { return gen && gen->IsC(); }

class Native_CodeGen : public CodeGen {
public:
    Native_CodeGen() : CodeGen(CodeTypeC) {}

    uint32_t SetMode(uint32_t codeType) override;
    void EmitSymbolType(Symbol* symbol, Code* code, const char* prefix,
                        const char* suffix) override;
    void EmitSymbolName(Symbol* symbol, Code* code, const char* prefix,
                        const char* suffix) override;
    void EmitReal(double value, Code* code) override;
    void EmitFormatted(uint32_t value, const char* format, Code* code, bool longSuffix) override;
    void EmitInteger(uint32_t value, bool isSigned, Code* code, bool longSuffix) override;
    void EmitTypedConstant(uint32_t value, int32_t dataType, Code* code) override;
    void EmitBoolean(bool flag, Code* code) override;
    void EmitFloatBits(double value, Code* code) override;
    void EmitString(const uint8_t* bytes, uint32_t length, Code* code) override;
    void EmitStringLiteral(const uint8_t* bytes, uint32_t length, Code* code) override;
    void EmitIndent(uint32_t count, Code* code) override;
};

class TQVM_CodeGen : public CodeGen {
public:
    TQVM_CodeGen() : CodeGen(CodeTypeVm) {}

    uint32_t SetMode(uint32_t codeType) override;
};
