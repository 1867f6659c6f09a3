// Register and interrupt-vector symbols: the chip's named registers and vectors as
// symbols of a table, each with its known address (or vector index).
#pragma once

#include <cstdint>

#include "compiler/core/symbol.h"

class RegSym : public Symbol {
public:
    // The alias name, when given, names the register this one stands for.
    RegSym(const char* name, int32_t dataType, uint32_t address, const char* aliasName,
           uint32_t flags);
    ~RegSym() override;

    bool AddressKnown() const override { return true; }
    uint32_t Address() const override { return value; }

    const char* AliasName() const { return aliasName; }
    // The register the alias names resolve to; null when none or itself.
    RegSym* AliasTarget() const { return aliasTarget; }
    // Follows the alias names through the register's own table and links the register
    // to the last one found.
    void ResolveAlias();

private:
    char* aliasName;
    RegSym* aliasTarget = nullptr;
};

class VectSym : public Symbol {
public:
    VectSym(const char* name, uint32_t addressOrIndex, const char* cName, uint32_t flags);
    ~VectSym() override;

    bool AddressKnown() const override { return true; }
    uint32_t Address() const override { return value; }
    // The vector's name in C (the avr-libc vector macro), or null.
    const char* VectorCName() const { return cName; }

private:
    char* cName;
};
