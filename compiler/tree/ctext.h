// A value given as C text: what C output computes itself (a runtime routine's result, a
// step of a loop) stored through the assignment of the variable it goes to.
#pragma once

#include <string>
#include <utility>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/tree/expression.h"

class ExprCText : public Expression {
public:
    ExprCText(Block* block, std::string text)
        : Expression(block, DtypeUInt), text(std::move(text)) {}
    Expression* Clone(bool) const override { return new ExprCText(*this); }
    bool SameAs(Expression*) override { return false; }
    int32_t InferType(int32_t) override { return 0; }
    char* ToString(char* out, uint32_t) override { return StrAppendN(out, text.c_str()); }
    void GenerateCode(CodeGen*, int32_t, Code* code, uint32_t) override {
        code->Append(text.c_str());
    }

private:
    std::string text;
};
