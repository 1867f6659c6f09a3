// Parser: the parser of Vandrel and BasicX modules: the table-driven parse loop over the
// grammar of grammar.y with its error recovery and messages, the token stream the grammar
// reads (after conditional compilation and the rewriting of one-line Ifs), and the name
// checks of the declaration actions.
#pragma once

#include <cstdarg>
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

    // Parses the module from the attached reader: 0 accepted, 1 abandoned after a
    // syntax error, 2 when the parser's stacks would overflow.
    int32_t Parse();
    int32_t ParseLoop();

    // Messages of the grammar's error productions.
    // A line that starts no program element, worded by its first token.
    void ReportMisplacedElement();
    // "expected what following 'text'"; frees text.
    void ReportExpectedFollowing(const char* what, char* text);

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

    // Set by every error production just before it reports.
    bool errorReported = false;
    // Syntax errors the parse loop met.
    int32_t syntaxErrors = 0;

private:
    friend class ParseRun;

    // The semantic action of a rule; top is the value of the rule's last symbol.
    void RunRuleAction(int32_t rule, TokenValue* top, TokenValue& result);
    // An error production's message at the current line.
    void GrammarError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VGrammarError(const char* format, va_list args);
    // "expected end-of-line following On", Off or Default, by the value of the word.
    void ExpectedEndOfLine(int32_t onOffDefault);
    // The last token read ended its line (or the input).
    bool ErrorAtLineEnd() const;
    // Drops the rest of the statement in which a syntax error was recovered.
    void SkipToStatementEnd(int32_t& lookahead, TokenValue& value);
    static char* Take(char*& text) {
        char* taken = text;
        text = nullptr;
        return taken;
    }

    int32_t SingleLineIfFilter(TokenValue* value);
    int32_t FilterToken(TokenValue* value);
    bool RestOfLineEmpty() const;

    char* withPrefix = nullptr;
    bool temporary;
    // One-line-If filter state.
    int32_t ifState = 0;
    int32_t resumeState = 0;
};
