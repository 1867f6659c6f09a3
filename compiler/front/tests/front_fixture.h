// A module's parser over a text: the tokens it yields and the messages it files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/front/tokenizer.h"
#include "testing/support/messages.h"

struct Lexeme {
    int32_t token;
    std::string text;  // the value's text, else its number
    bool operator==(const Lexeme&) const = default;
};

inline void PrintTo(const Lexeme& lexeme, std::ostream* out) {
    *out << lexeme.token << ":" << lexeme.text;
}

class FrontFixture : public vdtest::CompilerMessages<Compiler> {
public:
    explicit FrontFixture(const std::string& source, int32_t language = LangVandrel,
                          int32_t mode = ReaderBasic)
        : CompilerMessages(VANDREL_BIN_DIR "/vandrel"), text(source) {
        module->SetLanguage(language);
        file = fmemopen(text.data(), text.size(), "rb");
        reader.Open("test.bas", file, mode);
        reader.SetLanguage(language);
        parser.AttachSource(&reader, mode);
    }
    ~FrontFixture() {
        parser.DetachSource();
        reader.Close();
        std::fclose(file);
    }

    // Every token up to the end of input, by the tokenizer (grammar false) or by the
    // token stream the grammar reads.
    std::vector<Lexeme> Tokens(uint32_t flags = 0, bool grammar = false) {
        std::vector<Lexeme> tokens;
        for (;;) {
            TokenValue value;
            const int32_t token = grammar ? parser.NextTokenForGrammar(&value)
                                          : Tokenize(&value, &parser, &reader, flags);
            if (!grammar) parser.lastToken = token;
            // The grammar reads on to the end, where open regions are reported.
            if (token == TokEnd || (token == TokEofMark && !grammar)) break;
            if (token == TokEofMark) continue;
            std::string shown = value.text         ? value.text
                                : token == TokReal ? std::to_string(value.real)
                                                   : std::to_string(value.integer);
            tokens.push_back({token, shown});
            ReleaseTokenValue(value);
            // The comment start is not consumed: the caller stops there.
            if (token == TokCommentStart) break;
        }
        return tokens;
    }

    std::string text;
    Module* module = compiler.NewModule("test", "test.bas");
    FILE* file = nullptr;
    SourceReader reader;
    Parser parser{&compiler, module, false};
};
