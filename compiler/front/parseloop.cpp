// Parser::ParseLoop: the LALR(1) automaton over the tables of grammar.y, with yacc-style
// error recovery, and the messages the grammar's error productions report.
#include <cstdlib>
#include <cstring>

#include "compiler/core/errlist.h"
#include "compiler/front/grammar.h"
#include "compiler/front/keywords.h"
#include "compiler/front/parser.h"
#include "compiler/front/tokenizer.h"

namespace {

constexpr int32_t InitialDepth = 200;
constexpr int32_t MaxDepth = 10000;
constexpr int32_t ErrorTerminal = 1;
constexpr int32_t UndefinedTerminal = 2;
constexpr int32_t NoLookahead = -1;
// Tokens shifted after an error before errors are reported again.
constexpr int32_t RecoveryTokens = 3;

// The state stack and the value stack in step, their first entries in place, and the
// lookahead; whatever they still own is freed when the parse ends, however it ends.
class ParseStacks {
public:
    ParseStacks() : states(stateArea), values(valueArea) {}
    ~ParseStacks() {
        for (int32_t i = 0; i < depth; i++) ReleaseTokenValue(values[i]);
        ReleaseTokenValue(lookaheadValue);
        if (states != stateArea) {
            delete[] states;
            delete[] values;
        }
    }
    ParseStacks(const ParseStacks&) = delete;
    ParseStacks& operator=(const ParseStacks&) = delete;

    bool Full() const { return depth == capacity; }
    // Doubles the room, up to MaxDepth; false when the stacks are at their limit.
    bool Grow() {
        if (capacity >= MaxDepth) return false;
        const int32_t grown = capacity * 2 < MaxDepth ? capacity * 2 : MaxDepth;
        int16_t* newStates = new int16_t[grown];
        TokenValue* newValues = new TokenValue[grown];
        std::memcpy(newStates, states, sizeof(int16_t) * depth);
        std::memcpy(static_cast<void*>(newValues), values, sizeof(TokenValue) * depth);
        if (states != stateArea) {
            delete[] states;
            delete[] values;
        }
        states = newStates;
        values = newValues;
        capacity = grown;
        return true;
    }
    void Push(int32_t state, const TokenValue& value) {
        states[depth] = static_cast<int16_t>(state);
        values[depth++] = value;
    }
    void Pop(int32_t n) { depth -= n; }
    // Drops the top entry and what its value owns.
    void Discard() { ReleaseTokenValue(values[--depth]); }
    int32_t State() const { return states[depth - 1]; }
    int32_t StateAt(int32_t index) const { return states[index]; }
    TokenValue* Top() { return &values[depth - 1]; }
    int32_t Depth() const { return depth; }

    int32_t lookahead = NoLookahead;
    TokenValue lookaheadValue;

private:
    int16_t stateArea[InitialDepth];
    TokenValue valueArea[InitialDepth];
    int16_t* states;
    TokenValue* values;
    int32_t depth = 0;
    int32_t capacity = InitialDepth;
};

int32_t Translate(const ParseTables& t, int32_t token) {
    return token >= 0 && token < t.translateCount ? t.translate[token] : UndefinedTerminal;
}

// The table entry of state for terminal, or NoParseEntry.
int32_t ActionEntry(const ParseTables& t, int32_t state, int32_t terminal) {
    const int32_t base = t.actionBase[state];
    if (base == NoParseEntry) return NoParseEntry;
    const int32_t index = base + terminal;
    if (index < 0 || index > t.lastIndex || t.check[index] != terminal) return NoParseEntry;
    return t.table[index];
}

// The state has an action of its own, not its default, for terminal.
bool TakesToken(const ParseTables& t, int32_t state, int32_t terminal) {
    const int32_t action = ActionEntry(t, state, terminal);
    return action != NoParseEntry && action != 0;
}

int32_t GotoState(const ParseTables& t, int32_t nonterminal, int32_t exposed) {
    const int32_t symbol = nonterminal - t.terminalCount;
    const int32_t base = t.gotoBase[symbol];
    const int32_t index = base + exposed;
    if (base != NoParseEntry && index >= 0 && index <= t.lastIndex && t.check[index] == exposed)
        return t.table[index];
    return t.defaultGoto[symbol];
}

// Frees what a right-hand value owns unless the rule's value kept it.
void ReleaseUnlessKept(TokenValue& value, const TokenValue& kept) {
    if (value.text == kept.text || value.text == kept.text2) value.text = nullptr;
    if (value.text2 == kept.text || value.text2 == kept.text2) value.text2 = nullptr;
    if (value.list == kept.list) value.list = nullptr;
    if (value.expr == kept.expr) value.expr = nullptr;
    ReleaseTokenValue(value);
}

// Clears in result what it copied from the first symbol's value and an action took out
// of that value since.
void DropTaken(TokenValue& result, const TokenValue& first, const TokenValue& now) {
    if (result.text == first.text && !now.text) result.text = nullptr;
    if (result.text2 == first.text2 && !now.text2) result.text2 = nullptr;
    if (result.list == first.list && !now.list) result.list = nullptr;
    if (result.expr == first.expr && !now.expr) result.expr = nullptr;
}

const char* OnOffDefaultWord(int32_t value) {
    return value == 0 ? "On" : value == 1 ? "Off" : "Default";
}

}  // namespace

// One run of the automaton over a module: the stacks, the lookahead and the state of
// error recovery, with one small operation per step of the loop.
class ParseRun {
public:
    explicit ParseRun(Parser& parser) : parser(parser) { stacks.Push(0, TokenValue()); }

    // 0 accepted, 1 abandoned, 2 stack overflow.
    int32_t Run() {
        for (;;) {
            if (stacks.Full() && !stacks.Grow()) {
                parser.NoteParseError("parser stack overflow");
                return 2;
            }
            const int32_t action = Decide();
            if (action == t.finalState) return 0;
            if (action > 0) {
                Shift(action);
                continue;
            }
            const int32_t rule = action == NoParseEntry ? t.defaultAction[stacks.State()]
                                                        : -action;
            if (action != 0 && rule > 0) {
                Reduce(rule);
                continue;
            }
            const int32_t ended = Recover();
            if (ended >= 0) return ended;
        }
    }

private:
    // The state's table entry for the lookahead, read when the state needs one;
    // NoParseEntry sends it to its default action.
    int32_t Decide() {
        const int32_t state = stacks.State();
        if (t.actionBase[state] == NoParseEntry) return NoParseEntry;
        ReadLookahead();
        return ActionEntry(t, state, Translate(t, lookahead));
    }

    void ReadLookahead() {
        if (lookahead != NoLookahead) return;
        lookahead = parser.NextTokenForGrammar(&LookaheadValue());
        if (lookahead < 0) lookahead = TokEnd;
    }

    TokenValue& LookaheadValue() { return stacks.lookaheadValue; }

    // The end of input is never consumed.
    void Shift(int32_t state) {
        if (errorStatus > 0) errorStatus--;
        resynced = false;
        TokenValue shifted;
        if (lookahead != TokEnd) {
            shifted = LookaheadValue();
            LookaheadValue() = TokenValue();
            lookahead = NoLookahead;
        }
        stacks.Push(state, shifted);
    }

    // The rule's value starts as its first symbol's; what the action takes out of that
    // symbol leaves the rule's value too, and what the rule's value does not keep is
    // freed. The first reduction after an error token is its error production's.
    void Reduce(int32_t rule) {
        const int32_t length = t.ruleLength[rule];
        TokenValue* top = stacks.Top();
        const TokenValue first = length > 0 ? top[1 - length] : TokenValue();
        TokenValue result = first;
        parser.RunRuleAction(rule, top, result);
        if (length > 0) DropTaken(result, first, top[1 - length]);
        for (int32_t i = 0; i < length; i++) ReleaseUnlessKept(top[-i], result);
        stacks.Pop(length);
        stacks.Push(GotoState(t, t.ruleLeft[rule], stacks.State()), result);
        if (!recovering) return;
        recovering = false;
        resynced = true;
        parser.SkipToStatementEnd(lookahead, LookaheadValue());
    }

    // A syntax error, which the grammar's error productions report: -1 to go on, else
    // the result of the parse.
    int32_t Recover() {
        if (errorStatus == 0) {
            parser.syntaxErrors++;
            parser.NoteParseError("parse error");
        } else if (resynced && lookahead != TokEnd && ResumeEnclosing()) {
            return -1;
        }
        if (errorStatus == RecoveryTokens) {
            if (lookahead == TokEnd) return 1;
            ReleaseTokenValue(LookaheadValue());
            lookahead = NoLookahead;
        }
        errorStatus = RecoveryTokens;
        int32_t action;
        while ((action = ActionEntry(t, stacks.State(), ErrorTerminal)) == NoParseEntry ||
               action == 0) {
            if (stacks.Depth() == 1) return 1;
            stacks.Discard();
        }
        if (action > 0) {
            stacks.Push(action, TokenValue());
            recovering = true;
        } else {
            // A reduction on the error token is made, and the lookahead is tried again.
            Reduce(-action);
        }
        return -1;
    }

    // The construct that held a recovered error cannot go on with the next line: it is
    // abandoned for the nearest enclosing one that takes the line's first token. One
    // attempt: when there is none, or the token fails again, the token is dropped.
    bool ResumeEnclosing() {
        resynced = false;
        const int32_t terminal = Translate(t, lookahead);
        int32_t depth = stacks.Depth();
        while (depth > 0 && !TakesToken(t, stacks.StateAt(depth - 1), terminal)) depth--;
        if (depth == 0) return false;
        while (stacks.Depth() > depth) stacks.Discard();
        return true;
    }

    Parser& parser;
    const ParseTables& t = GrammarTables;
    ParseStacks stacks;
    int32_t& lookahead = stacks.lookahead;
    int32_t errorStatus = 0;
    // Set while an error token is shifted and its error production not yet reduced.
    bool recovering = false;
    // Set from the end of that production's statement until the next token is shifted.
    bool resynced = false;
};

// The grammar's name of the token: its text in double quotes, or the token's kind.
const char* Parser::TokenName(int32_t token) const {
    return GrammarTables.symbolNames[Translate(GrammarTables, token)];
}

int32_t Parser::Parse() {
    optionMode = false;
    pragmaMode = false;
    return ParseLoop();
}

int32_t Parser::ParseLoop() { return ParseRun(*this).Run(); }

// After an error production the rest of its line is dropped, so that the parse goes on
// with the next statement instead of reporting the same fault again. The end of input
// stays for the grammar.
void Parser::SkipToStatementEnd(int32_t& lookahead, TokenValue& value) {
    // A directive or head whose line failed does not set how the next line is read.
    optionMode = false;
    pragmaMode = false;
    paramListMode = false;
    for (;;) {
        if (lookahead == NoLookahead) {
            if (ErrorAtLineEnd()) return;
            lookahead = NextTokenForGrammar(&value);
            if (lookahead < 0) lookahead = TokEnd;
        }
        if (lookahead == TokEofMark || lookahead == TokEnd) return;
        const bool lineEnd = lookahead == TokEol;
        ReleaseTokenValue(value);
        lookahead = NoLookahead;
        if (lineEnd) return;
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

void Parser::VGrammarError(const char* format, va_list args) {
    errorReported = true;
    VError(MsgError, format, args);
}

void Parser::ExpectedEndOfLine(int32_t onOffDefault) {
    GrammarError("expected end-of-line following %s", OnOffDefaultWord(onOffDefault));
}

void Parser::ReportExpectedFollowing(const char* what, char* text) {
    GrammarError("expected %s following '%s'", what, text ? text : "");
    std::free(text);
}

void Parser::ReportMisplacedElement() {
    if (lineFirstToken == TokOption)
        GrammarError("Option directives must precede all program element definitions (e.g. "
                     "Sub, Const, Dim, etc.)");
    else if (lineFirstToken == TokModule)
        GrammarError("the Module directive must precede all program element definitions "
                     "(e.g. Sub, Const, Dim, etc.)");
    else if (GetOptions() & OptObjects)
        GrammarError("expected Class, Sub, Function, Declare, Dim, Const, Structure or Enum");
    else
        GrammarError("expected Sub, Function, Declare, Dim, Const, Structure or Enum");
}
