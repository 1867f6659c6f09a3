// Predefined constants: the "Option.%s" constants every module can test, whose values
// follow the current settings, the target and the module that asks, and the pin
// constants, whose names are pins of the target.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/routines/builtin.h"

class Block;
class Compiler;
class Constant;
class Expression;
class Module;

// A constant the compiler defines under its own name ("Version.Value", "Module.Name"):
// a dotted name is the system's, so it is not held to the rules of names.
Constant* SystemNamed(Constant* constant);

// The name of a language mode: "Vandrel", "BasicX", "PBasic", else "??????".
const char* LanguageName(int32_t mode);

struct OptionConstantInfo {
    const char* name;  // after "Option."
    int32_t id;
    int32_t dataType;
};

// The 40 option constants in the order they are defined for a module.
extern const OptionConstantInfo OptionConstants[40];

// The value of an option constant: a number (of the row's type), a truth value, a text,
// or none (no device, or a constant that has no value).
struct OptionValue {
    enum Kind { None, Number, Boolean, Text } kind = None;
    uint32_t number = 0;
    std::string text;
};

OptionValue OptionConstantValue(const Compiler* compiler, const Module* module, int32_t id);

// "Option.%s": a constant whose value is built from the settings each time it is asked.
class OptionConstant : public SysConstant {
public:
    OptionConstant(const char* name, int32_t optionId, int32_t dataType, Block* block);

    ~OptionConstant() override;
    const char* KindName() const override;
    void SetValue(ExprTerm* term, bool owned) override;
    ExprTerm* GetValue() override;

    int32_t OptionId() const { return optionId; }

private:
    int32_t optionId;
    ExprTerm* cachedValue = nullptr;
};

// A constant named like a pin of the target; its value is the pin's number.
class PinConstant : public SysConstant {
public:
    PinConstant(const char* name, Block* block);

    ~PinConstant() override;
    const char* KindName() const override;
    int32_t Check() override;
    void SetValue(ExprTerm* term, bool owned) override;
    ExprTerm* GetValue() override;

private:
    ExprTerm* cachedValue = nullptr;
};
