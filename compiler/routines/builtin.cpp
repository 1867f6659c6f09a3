#include "compiler/routines/builtin.h"

SysConstant::SysConstant(const char* name, int32_t dataType, Block* block)
    : Constant(name, dataType, block) {}

SysConstant::SysConstant(const char* name, int32_t dataType, ExprTerm* value, Block* block)
    : Constant(name, dataType, block) {
    SetValue(value, true);
}

SysConstant::~SysConstant() = default;

bool SysConstant::IsSystemDefined() const { return true; }

// The value comes from the compiler or a table row: no type or value checks.
int32_t SysConstant::Check() { return Symbol::Check(); }

// A built-in constant is reachable wherever it is used; no level to keep.
bool SysConstant::RaiseLevel(int16_t) { return true; }

bool SysConstant::HasValue() { return true; }
