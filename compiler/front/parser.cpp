#include "compiler/front/parser.h"

#include <cstdlib>
#include <cstring>

#include "common/util/strings.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/keywords.h"
#include "compiler/front/preprocessor.h"
#include "compiler/front/sourcereader.h"
#include "compiler/front/tokenizer.h"

Parser::Parser(Compiler* compiler, Module* module, bool temporary)
    : ParserBase(compiler, module),
      systemName(SystemModule() ? SystemModule()->Name() : nullptr),
      temporary(temporary),
      varAttrTexts(new StringList(false, 0, 20)),
      procAttrTexts(new StringList(false, 0, 20)) {
    lastToken = TokEol;
    lineFirstToken = TokEofMark;
}

Parser::~Parser() {
    std::free(withPrefix);
    ClearDeclarationState();
    for (ElementLevel& level : levels) level.Clear();
    failedHead.Clear();
    delete varAttrTexts;
    delete procAttrTexts;
}

int32_t Parser::Reset() { return TokEol; }

bool Parser::IsKeyword(const char* word) const {
    return LookupKeyword(this, word, KwReserved, MainKeywords, GetLanguage() == LangBasicX) !=
           nullptr;
}

bool Parser::IsValidIdentifier(const char* text) const {
    if (!text || !*text || !IsNameChar(static_cast<unsigned char>(text[0]), false)) return false;
    for (const char* p = text + 1; *p; p++)
        if (!IsNameCharOrAlnum(static_cast<unsigned char>(*p))) return false;
    return true;
}

void Parser::SetWithKeywordPrefix(const char* target) {
    std::free(withPrefix);
    withPrefix = nullptr;
    if (target && (CompareNoCase(target, "Debug") == 0 || CompareNoCase(target, "Console") == 0))
        withPrefix = StrDupN(CompareNoCase(target, "Debug") == 0 ? "Debug" : "Console");
}

// In a Vandrel line that holds an underscore and a comment after it, the comment is
// blanked so that a continuation mark in front of it is seen. The line is tokenized
// through a string reader to tell a comment from a quote inside a string.
void Parser::OnSourceLine(char* text, int32_t& length) {
    if (readerMode != ReaderBasic || !text) return;
    const char* underscore = static_cast<const char*>(std::memchr(text, '_', length));
    if (!underscore || !std::memchr(underscore, '\'', length - (underscore - text))) return;
    if (GetLanguage() != LangVandrel) return;
    SourceReader line;
    line.OpenString(text, length, ReaderBasic);
    const int32_t savedLast = lastToken;
    char savedText[TokenTextSize];
    std::memcpy(savedText, TokenText(), sizeof savedText);
    lastToken = 0;
    for (;;) {
        const int32_t token = Tokenize(nullptr, this, &line, TokFindComment);
        if (token == TokCommentStart) {
            int32_t end = length;
            if (end > 0 && text[end - 1] == '\n') end--;
            for (int32_t i = line.GetCursor(); i < end; i++) text[i] = ' ';
            break;
        }
        if (token == TokEol || token == TokEofMark || token == TokEnd) break;
        lastToken = token;
    }
    lastToken = savedLast;
    SetTokenText(savedText, static_cast<int32_t>(std::strlen(savedText)));
}

// The two steps of every token are made in line with NextToken.
inline int32_t Parser::FilterToken(TokenValue* value) {
    const int32_t token = Tokenize(value, this, reader, TokRemapOperators);
    lastToken = token;
    return token;
}

// A synthesized token: its code is its value.
static int32_t Synthesized(TokenValue* value, int32_t token) {
    *value = TokenValue();
    value->integer = token;
    return token;
}

// Outside the one-line If rewrite the tokens pass as they are; an If that starts a
// Vandrel line opens its head.
inline int32_t Parser::TokenOutsideIfHead(TokenValue* value) {
    const int32_t previous = lastToken;
    const int32_t token = FilterToken(value);
    if (token == TokIf && previous == TokEol && GetLanguage() == LangVandrel) ifState = 1;
    return token;
}

int32_t Parser::NextTokenForGrammar(TokenValue* value) {
    const int32_t previous = lastToken;
    const int32_t token = NextToken(value);
    if (previous == TokEol) lineFirstToken = token;
    return token;
}

// The token's value is filled in place; without a receiver it is released.
int32_t Parser::NextToken(TokenValue* value) {
    if (!value) {
        TokenValue local;
        const int32_t token = NextToken(&local);
        ReleaseTokenValue(local);
        return token;
    }
    for (;;) {
        const int32_t token = ifState ? RewriteOneLineIf(value) : TokenOutsideIfHead(value);
        if (token == TokEnd) {
            if (reader && reader->ConditionalState() != CondNone)
                Error(MsgError, "end-of-file reached with one or more open conditionals");
            lastToken = token;
            return TokEnd;
        }
        // The directive tokens are one range of codes.
        const int32_t operation =
            token >= TokDefine && token <= TokEndIfDirective ? DirectiveOperation(token) : -1;
        if (operation >= 0) {
            lastToken = token;
            HandleConditionalDirective(this, operation);
            continue;
        }
        if (!reader->IsActive(false)) {
            ReleaseTokenValue(*value);
            if (token != TokEol) reader->SkipRestOfLine(true);
            lastToken = TokEol;
            continue;
        }
        lastToken = token;
        return token;
    }
}

// Nothing but blanks, a comment or ':' follows on the line.
bool Parser::RestOfLineEmpty() const {
    const int c = reader->NextNonBlank(0);
    return c < 0 || c == '\n' || c == ':' || (c == '\'' && readerMode == ReaderBasic);
}

// Rewrites the Vandrel one-line If into block form:
// If c Then a Else b  ->  If c Then EOL a EOL Else EOL b EOL End If EOL.
int32_t Parser::RewriteOneLineIf(TokenValue* value) {
    switch (ifState) {
    case 1: {
        const int32_t token = FilterToken(value);
        // A block If ends its head with its line.
        if (token == TokEol || token == TokEnd || token == TokEofMark) ifState = 0;
        if (token == TokThen && !RestOfLineEmpty()) {
            ifState = 6;
            resumeState = 2;
        }
        return token;
    }
    case 2:
    case 4: {
        const int32_t token = FilterToken(value);
        if (token == TokEol) {
            ifState = 5;
        } else if (token == TokElse && ifState == 2) {
            ReleaseTokenValue(*value);
            ifState = 3;
            return Synthesized(value, TokEol);
        }
        return token;
    }
    case 3:
        ifState = 6;
        resumeState = 4;
        return Synthesized(value, TokElse);
    case 5:
        ifState = 6;
        resumeState = 0;
        return Synthesized(value, TokEndIf);
    default: ifState = resumeState; return Synthesized(value, TokEol);
    }
}

bool Parser::IsPragma(const char* word, const char* expected) {
    if (word && CompareNoCase(word, expected) == 0) return true;
    Error(MsgError, "unrecognized pragma type \"%s\"", word ? word : "");
    return false;
}
