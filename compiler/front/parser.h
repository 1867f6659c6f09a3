// Parser: the parser of Vandrel and BasicX modules. Here: the token stream the grammar
// reads, after conditional compilation and the rewriting of one-line Ifs, and the name
// checks of the declaration actions.
#pragma once

#include <cstdint>

#include "compiler/front/parserbase.h"
#include "compiler/front/tokens.h"

class Parser : public ParserBase {
public:
    // temporary: the short-lived parser of an initializer list.
    Parser(Compiler* compiler, Module* module, bool temporary);
    ~Parser() override;

    // Blanks a comment behind a continuation mark so the mark is seen.
    void OnSourceLine(char* text, int32_t& length) override;
    int32_t Reset() override;
    bool IsKeyword(const char* word) const override;
    bool IsValidIdentifier(const char* text) const override;
    const char* TokenName(int32_t token) const override;

    // The next token for the grammar after conditional processing; value may be null.
    int32_t NextToken(TokenValue* value);
    // NextToken, keeping the previous token and the first token of each line.
    int32_t NextTokenForGrammar(TokenValue* value);
    // The keyword a name starting with '.' stands for inside With Debug / With Console.
    void SetWithKeywordPrefix(const char* target);
    const char* WithKeywordPrefix() const { return withPrefix; }

    // Tokenizer context, set by the grammar's actions.
    bool optionMode = false;
    bool pragmaMode = false;
    bool paramListMode = false;

private:
    int32_t SingleLineIfFilter(TokenValue* value);
    int32_t FilterToken(TokenValue* value);
    bool RestOfLineEmpty() const;

    char* withPrefix = nullptr;
    bool temporary;
    // One-line-If filter state.
    int32_t ifState = 0;
    int32_t resumeState = 0;
};
