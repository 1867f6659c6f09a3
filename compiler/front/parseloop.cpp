// Parser::ParseLoop: the LALR(1) automaton over the tables of grammar.y, and the messages
// the grammar's error productions report.
#include <cstdlib>
#include <string>
#include <string_view>

#include "compiler/core/errlist.h"
#include "compiler/front/grammar.h"
#include "compiler/front/keywords.h"
#include "compiler/front/parseengine.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/front/tokenizer.h"
#include "compiler/target/devtables.h"

using parse_engine::NoLookahead;
using parse_engine::Translate;

namespace {

const char* OnOffDefaultWord(int32_t value) {
    return value == 0 ? "On" : value == 1 ? "Off" : "Default";
}

}  // namespace

// The grammar's name of the token: its text in double quotes, or the token's kind.
const char* Parser::TokenName(int32_t token) const {
    return GrammarTables.symbolNames[Translate(GrammarTables, token)];
}

// The module's messages are counted from the start of its parse, also when the parse
// ends by an exception.
int32_t Parser::Parse() {
    optionMode = false;
    pragmaMode = false;
    BeginParse();
    int32_t result = 0;
    try {
        result = ParseLoop();
    } catch (...) {
        EndParse();
        throw;
    }
    EndParse();
    return result;
}

int32_t Parser::ParseLoop() { return parse_engine::ParseRun<Parser>(*this, GrammarTables).Run(); }

// After an error production the rest of its line is dropped, so that the parse goes on
// with the next statement instead of reporting the same fault again. The line's end is
// kept when the construct the production completed goes on with it; true then. The end
// of input stays for the grammar.
bool Parser::SkipToStatementEnd(int32_t& lookahead, TokenValue& value, bool keepEol) {
    // A directive or head whose line failed does not set how the next line is read, and
    // the pieces of a failed declaration are dropped.
    optionMode = false;
    pragmaMode = false;
    paramListMode = false;
    headerOpen = false;
    ClearDeclarationState();
    for (;;) {
        if (lookahead == NoLookahead) {
            if (ErrorAtLineEnd()) return false;
            lookahead = NextTokenForGrammar(&value);
            if (lookahead < 0) lookahead = TokEnd;
        }
        if (lookahead == TokEofMark || lookahead == TokEnd) return false;
        const bool lineEnd = lookahead == TokEol;
        if (lineEnd && keepEol) return true;
        ReleaseTokenValue(value);
        lookahead = NoLookahead;
        if (lineEnd) return false;
        SkipRestOfLine();
    }
}

bool Parser::ErrorAtLineEnd() const {
    return lastToken == TokEol || lastToken == TokEofMark || lastToken == TokEnd;
}

void Parser::GrammarError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VGrammarError(format, args);
    va_end(args);
}

// One syntax message per line: what recovery meets further on the line is the same fault.
void Parser::VGrammarError(const char* format, va_list args) {
    errorReported = true;
    const uint32_t line = CurrentLine();
    if (line != 0 && line == grammarErrorLine) return;
    grammarErrorLine = line;
    VError(MsgError, format, args);
}

void Parser::GrammarErrorWithHint(const char* text, const std::string& hint) {
    const uint32_t line = CurrentLine();
    const bool said = line == 0 || line != grammarErrorLine;
    GrammarError("%s", text);
    if (said && !hint.empty()) Error(MsgNotice, "%s", hint.c_str());
}

void Parser::ExpectedEndOfLine(int32_t onOffDefault) {
    GrammarError("expected end-of-line following %s", OnOffDefaultWord(onOffDefault));
}

void Parser::ReportExpectedFollowing(const char* what, char* text) {
    GrammarError("expected %s following '%s'", what, text ? text : "");
    std::free(text);
}

// The noun of the name that a procedure head of the keyword lacks its '(' after.
static const char* HeadNoun(int32_t keyword) {
    switch (keyword) {
    case TokSub: return "subroutine name";
    case TokFunction: return "function name";
    case TokIsr: return "ISR name";
    case TokClass: return "class name";
    default: return "procedure name";
    }
}

void Parser::ReportParameterListError(bool noClose) {
    if (headerOpen) {
        const uint32_t n = ParameterCount() + 1;
        if (lastPassWord != TokNoPassWord)
            GrammarError("parameter %u, expected identifier following %s", n,
                         lastPassWord == TokByRef ? "ByRef" : "ByVal");
        else if (n == 1)
            GrammarError("expected %s following %s", "ByVal, ByRef or identifier", "'('");
        else
            GrammarError("parameter %u, expected ByVal, ByRef or identifier following ','", n);
    } else {
        GrammarError("expected %s following %s", "'('",
                     classBodyOpen ? "method name" : HeadNoun(procedureKeyword));
    }
    if (noClose) return;
    // The context the malformed head opened is closed, without its attributes.
    if (headerOpen) {
        HeadLevel().Clear();
        headFailed = false;
        headerOpen = false;
        paramListMode = false;
        EndProcedure(0, nullptr, nullptr, nullptr);
    }
}

void Parser::ReportMissingEnd(int32_t keyword) {
    const char* what = keyword == TokSub        ? "'End Sub'"
                       : keyword == TokFunction ? "'End Function'"
                       : keyword == TokIsr      ? "'End ISR'"
                       : keyword == TokClass    ? "'End Class'"
                                                : "procedure end";
    GrammarError("End of file reached without seeing %s", what);
}

void Parser::ReportMissingEndOfModule() {
    if (procedure)
        ReportMissingEnd(procedureKeyword);
    else if (classBodyOpen)
        ReportMissingEnd(TokClass);
}

// The name that starts the reader's line, when the line starts with one.
std::string_view Parser::LineFirstName() const {
    const SourceReader* source = Reader();
    if (lineFirstToken != TokIdent || !source || !source->Line()) return {};
    std::string_view line(source->Line(), source->Length());
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = start;
    while (end < line.size() && IsNameCharOrAlnum(static_cast<unsigned char>(line[end]))) end++;
    return line.substr(start, end - start);
}

void Parser::ReportCallLineError(const char* name) {
    GrammarErrorWithHint("expected end-of-line following parameter list",
                         MisspeltStatementHint(name ? name : ""));
}

void Parser::ReportUnknownDevice() {
    GrammarErrorWithHint("unrecognized target device name",
                         lastToken == TokIdent ? DeviceNameHint(TokenText()) : "");
}

void Parser::ReportMisplacedElement() {
    const std::string hint = MisspeltElementHint(LineFirstName());
    if (lineFirstToken == TokOption)
        GrammarError(
            "Option directives must precede all program element definitions (e.g. "
            "Sub, Const, Dim, etc.)");
    else if (lineFirstToken == TokModule)
        GrammarError(
            "the Module directive must precede all program element definitions "
            "(e.g. Sub, Const, Dim, etc.)");
    else if (GetOptions() & OptObjects)
        GrammarErrorWithHint("expected Class, Sub, Function, Declare, Dim, Const, Structure or Enum",
                             hint);
    else
        GrammarErrorWithHint("expected Sub, Function, Declare, Dim, Const, Structure or Enum",
                             hint);
}
