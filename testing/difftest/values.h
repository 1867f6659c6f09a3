// Values of the language as both generators of the differential tester model them: the
// scalar types, their ranges and how a value is written in a program and printed by CStr.
#pragma once

#include <cstdint>
#include <string>

namespace difftest {

enum class Type { Boolean, Byte, Integer, UInteger, Long, ULong, Single, String, Bit, Nibble };

// A value of the language, integers kept in their type's range (signed ones sign-extended).
struct Value {
    Type type = Type::Integer;
    int64_t i = 0;
    float f = 0;
    std::string s;
};

bool IsIntegral(Type t);  // Byte to UnsignedLong, Bit and Nibble
bool IsNumeric(Type t);   // the integral types and Single
bool IsSigned(Type t);    // Integer and Long
int Width(Type t);        // bits of an integral type
int64_t MinOf(Type t);
int64_t MaxOf(Type t);

// An integer reduced to the type's width, as every operation of the type leaves it.
int64_t Normalize(Type t, uint64_t bits);
Value Integral(Type t, uint64_t bits);
Value Real(float f);
Value Text(std::string s);

const char* TypeName(Type t);

// The order of two values of one type: -1, 0 or 1, Strings by their bytes.
int Order(const Value& a, const Value& b);
// Whether the operator is a comparison ("=", "<>", "<", ">", "<=", ">="), and whether
// one holds of an order.
bool IsComparison(const std::string& op);
bool Holds(const std::string& op, int order);

// A Single in the general form of CStr: up to seven significant digits, trailing zeros
// dropped but one decimal kept, an exponent outside 1e-3 to 1e7.
std::string FormatReal(float f);
// What CStr makes of the value.
std::string Format(const Value& v);
// A Single as a decimal literal of up to four decimals.
std::string RealText(float f);
// The value as a literal of the program's source; negative numbers in parentheses.
std::string ValueText(const Value& v);

}  // namespace difftest
