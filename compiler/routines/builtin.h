// Built-in constants: the constants the compiler and the built-in library make for the
// program. They answer for themselves (always a value, always system-defined) instead of
// running the checks of user constants.
#pragma once

#include <cstdint>

#include "compiler/core/scopename.h"
#include "compiler/model/constant.h"

class Block;
class ExprTerm;

// A constant of the compiler or of a built-in table row (a bit literal, a table
// constant); the base of the option and pin constants.
class SysConstant : public Constant {
public:
    SysConstant(const char* name, int32_t dataType, Block* block);
    SysConstant(const char* name, int32_t dataType, ExprTerm* value, Block* block);

    ~SysConstant() override;
    bool IsSystemDefined() const override;
    int32_t Check() override;
    bool RaiseLevel(int16_t value) override;
    bool HasValue() override;
};

class ExprList;
class SymTab;
class Symbol;

// The built-in symbols made so far: one table for the compilation, created by the first
// lookup (create set), owning every symbol entered in it.
SymTab* GetBuiltInSymTab(bool create = true);
// Ends the table with the compilation that filled it.
void DeleteBuiltInSymTab();

// The built-in symbol of a name (constant, system variable, register, LED pin, library
// routine), made from the tables on first use; null when the name is none of them. With
// assignmentForm the name is looked up as the assignment form of a routine ("*Mid").
Symbol* FindBuiltInSymbol(Block* scope, const ScopeName& name, int32_t languageMode, ExprList* args,
                          bool assignmentForm = false);
// Makes the symbol of a name that the table does not hold yet and enters it there.
Symbol* LookupBuiltIn(Block* scope, const ScopeName& name, ExprList* args, int32_t languageMode,
                      SymTab* table);
// "Register." names (processor registers and system variables) and "pin." LED names;
// what it makes goes into the table given, else into the built-in table.
Symbol* LookupSystemName(const char* name, Block* owner, SymTab* table);
// The values the placed code gives "Register.CodeSize", "Register.RamUsed" and
// "Register.PersistentUsed" (the ones the program named), before references to them are
// filled in.
void SetBuiltInBuildValues(uint32_t codeSize, uint32_t ramUsed, uint32_t persistentUsed);
