// Predefined constants: the "Option.%s" constants every module can test, whose values
// follow the current settings, the target and the module that asks.
#pragma once

#include <cstdint>
#include <string>

class Compiler;
class Module;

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
