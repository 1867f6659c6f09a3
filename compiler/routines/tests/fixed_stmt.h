// A statement that writes fixed bytes (TQVM) or fixed text (C), then runs a hook: the
// body of test procedures whose code must be known byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/core/code.h"
#include "compiler/tree/statement.h"

class FixedStmt : public Statement {
public:
    FixedStmt(Block* block, std::vector<uint8_t> bytes, std::string text,
              std::function<void(Code*)> hook = nullptr)
        : Statement(block), bytes(std::move(bytes)), text(std::move(text)), hook(std::move(hook)) {}
    void GenerateCode(CodeGen* gen, Code* out) override {
        Statement::GenerateCode(gen, out);
        if (out->codeType == CodeTypeVm)
            out->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        else
            out->Append(text.c_str());
        MarkCodeEnd(out);
        if (hook) hook(out);
    }

private:
    std::vector<uint8_t> bytes;
    std::string text;
    std::function<void(Code*)> hook;
};
