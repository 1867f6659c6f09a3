// Built-in constants: the constants the compiler and the built-in library make for the
// program. They answer for themselves (always a value, always system-defined) instead of
// running the checks of user constants.
#pragma once

#include <cstdint>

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
