// The pieces every C case of a library call uses: the call's arguments written as
// "A1:type" and "(A1:type)", literal texts, and the side records of the call.
#pragma once

#include <cstdarg>
#include <cstdint>

class Code;
class CodeGen;
class Expression;
class ExprList;
class ExprTerm;
class LibFunc;
class Procedure;

struct CCall {
    CCall(LibFunc* routine, CodeGen* gen, ExprList* args, Code* out, Procedure* caller);

    Expression* Arg(int32_t n) const;
    int32_t Count() const;
    int32_t TypeOf(int32_t n) const;
    ExprTerm* Const(int32_t n) const;
    void Put(const char* text) const;
    void Printf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // "A:type": the argument's text for a type (14 its address).
    void Gen(int32_t n, int32_t type) const;
    // "(A:type)": the same, the argument enclosed in parentheses.
    void Paren(int32_t n, int32_t type) const;
    // "A:type or text": the argument when the call has it, else the text.
    void GenOr(int32_t n, int32_t type, const char* text) const;
    // ", " and then "A:type or text".
    void NextOr(int32_t n, int32_t type, const char* text) const;
    // The argument in its own type, an untyped integer as the type given.
    int32_t Own(int32_t n, int32_t untyped) const;
    bool IsRealArg(int32_t n) const;
    // The argument names a variable: a place a result can be stored.
    ExprTerm* NameTerm(int32_t n) const;

    LibFunc* routine;
    CodeGen* gen;
    ExprList* args;
    Code* out;
    Procedure* caller;
    // Side records of the call: a link symbol and a system interrupt id.
    const char* link = nullptr;
    int32_t isr = 0;
};
