// The pieces every TQVM handler of a library call uses: the call's arguments, their
// types and constants, and the small emitters of pushes and system calls.
#pragma once

#include <cstdint>

class Code;
class CodeGen;
class Expression;
class ExprList;
class ExprTerm;
class LibFunc;

struct VmCall {
    VmCall(LibFunc* routine, CodeGen* gen, ExprList* args, Code* out);

    Expression* Arg(int32_t n) const;
    int32_t Count() const;
    int32_t TypeOf(int32_t n) const;
    ExprTerm* Const(int32_t n) const;
    // The argument's code for a type (14 for its address).
    void Gen(int32_t n, int32_t type) const;
    // The argument in its own type; untyped integers and reals in the types given. The
    // type generated is answered.
    int32_t GenOwn(int32_t n, int32_t untyped, int32_t real) const;
    void Sys(uint32_t number) const;
    void PushByte(uint32_t value) const;
    void PushWord(uint32_t value) const;
    void CallSystemRoutine() const;
    bool IsRealArg(int32_t n) const;
    // The argument names a variable (a place a result can be stored).
    bool IsNameTerm(int32_t n) const;

    LibFunc* routine;
    CodeGen* gen;
    ExprList* args;
    Code* out;
};
