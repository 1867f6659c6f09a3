// Labels: the names of statements of a procedure body, targets of GoTo and of code
// addresses kept in Program Memory data.
#pragma once

#include "compiler/core/symbol.h"

class Module;
class Statement;

class Label : public Symbol {
public:
    Label(const char* name, Module* module);

    int32_t Kind() const override { return SymLabel; }
    const char* KindName() const override { return "label"; }
    const char* CPrefix() const override { return "vl_"; }

    // The label statement that marks the label's place; null until it is made.
    Statement* GetStatement() const { return statement; }
    void SetStatement(Statement* value) { statement = value; }

private:
    Statement* statement = nullptr;
};
