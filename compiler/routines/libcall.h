// The pieces the code of a library call uses: the call's arguments with their types and
// constants, and the emitters of TQVM code (VmCall) and C text (CCall).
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

struct LibCall {
    LibCall(LibFunc* routine, CodeGen* gen, ExprList* args, Code* out);

    Expression* Arg(int32_t n) const;
    int32_t Count() const;
    int32_t TypeOf(int32_t n) const;
    ExprTerm* Const(int32_t n) const;
    // "A:type": the argument's code for a type (14 its address).
    void Gen(int32_t n, int32_t type) const;
    bool IsRealArg(int32_t n) const;
    // The argument when it names a variable (a place a result can be stored); else null.
    ExprTerm* NameTerm(int32_t n) const;

    LibFunc* routine;
    CodeGen* gen;
    ExprList* args;
    Code* out;
};

struct VmCall : LibCall {
    using LibCall::LibCall;

    // The argument in its own type; untyped integers and reals in the types given. The
    // type generated is answered.
    int32_t GenOwn(int32_t n, int32_t untyped, int32_t real) const;
    void Sys(uint32_t number) const;
    void PushByte(uint32_t value) const;
    void PushWord(uint32_t value) const;
    void CallSystemRoutine() const;
};

struct CCall : LibCall {
    CCall(LibFunc* routine, CodeGen* gen, ExprList* args, Code* out, Procedure* caller);

    void Put(const char* text) const;
    void Printf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // "(A:type)": the argument enclosed in parentheses.
    void Paren(int32_t n, int32_t type) const;
    // "A:type or text": the argument when the call has it, else the text.
    void GenOr(int32_t n, int32_t type, const char* text) const;
    // ", " and then "A:type or text".
    void NextOr(int32_t n, int32_t type, const char* text) const;
    // The argument in its own type, an untyped integer as the type given.
    int32_t Own(int32_t n, int32_t untyped) const;
    // A String argument; a known text as its address and length, none read at run time.
    void Text(int32_t n) const;

    Procedure* caller;
    // Side records of the call: a link symbol and a system interrupt id.
    const char* link = nullptr;
    int32_t isr = 0;
};
