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
constexpr int32_t EndTerminal = 0;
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
    ReleaseTokenValue(value);
}

// Clears in result what it copied from the first symbol's value and an action took out
// of that value since.
void DropTaken(TokenValue& result, const TokenValue& first, const TokenValue& now) {
    if (result.text == first.text && !now.text) result.text = nullptr;
    if (result.text2 == first.text2 && !now.text2) result.text2 = nullptr;
    if (result.list == first.list && !now.list) result.list = nullptr;
}

const char* OnOffDefaultWord(int32_t value) {
    return value == 0 ? "On" : value == 1 ? "Off" : "Default";
}

}  // namespace

// The grammar's name of the token: its text in double quotes, or the token's kind.
const char* Parser::TokenName(int32_t token) const {
    return GrammarTables.symbolNames[Translate(GrammarTables, token)];
}

int32_t Parser::Parse() {
    optionMode = false;
    pragmaMode = false;
    return ParseLoop();
}

int32_t Parser::ParseLoop() {
    const ParseTables& t = GrammarTables;
    ParseStacks stacks;
    int32_t errorStatus = 0;
    int32_t& lookahead = stacks.lookahead;
    // Set while an error token is shifted and its error production not yet reduced.
    bool recovering = false;
    // Set from the end of that production's statement until the next token is shifted.
    bool resynced = false;
    // The rule's value starts as its first symbol's; what the action takes out of that
    // symbol leaves the rule's value too, and what the rule's value does not keep is freed.
    auto reduce = [&](int32_t rule) {
        const int32_t length = t.ruleLength[rule];
        TokenValue* top = stacks.Top();
        const TokenValue first = length > 0 ? top[1 - length] : TokenValue();
        TokenValue result = first;
        RunRuleAction(rule, top, result);
        if (length > 0) DropTaken(result, first, top[1 - length]);
        for (int32_t i = 0; i < length; i++) ReleaseUnlessKept(top[-i], result);
        stacks.Pop(length);
        stacks.Push(GotoState(t, t.ruleLeft[rule], stacks.State()), result);
    };
    stacks.Push(0, TokenValue());
    for (;;) {
        if (stacks.Full() && !stacks.Grow()) {
            NoteParseError("parser stack overflow");
            return 2;
        }
        const int32_t state = stacks.State();
        int32_t action = NoParseEntry;
        if (t.actionBase[state] != NoParseEntry) {
            if (lookahead == NoLookahead) {
                lookahead = NextTokenForGrammar(&stacks.lookaheadValue);
                if (lookahead < 0) lookahead = EndTerminal;
            }
            action = ActionEntry(t, state, Translate(t, lookahead));
        }
        int32_t rule = 0;
        if (action == NoParseEntry) {
            rule = t.defaultAction[state];
        } else if (action < 0) {
            rule = -action;
        } else if (action > 0) {
            if (action == t.finalState) return 0;
            if (errorStatus > 0) errorStatus--;
            resynced = false;
            TokenValue shifted;
            if (lookahead != EndTerminal) {
                shifted = stacks.lookaheadValue;
                stacks.lookaheadValue = TokenValue();
                lookahead = NoLookahead;
            }
            stacks.Push(action, shifted);
            continue;
        }
        if (rule > 0) {
            reduce(rule);
            if (recovering) {
                recovering = false;
                resynced = true;
                SkipToStatementEnd(lookahead, stacks.lookaheadValue);
            }
            continue;
        }
        // A syntax error: the grammar's error productions report it.
        if (errorStatus == 0) {
            syntaxErrors++;
            NoteParseError("parse error");
        } else if (resynced && lookahead != EndTerminal) {
            // The construct that held the recovered error cannot go on with the next
            // line: it is abandoned for the enclosing one that takes the line's first token.
            const int32_t terminal = Translate(t, lookahead);
            // One attempt: if there is none, or the token fails again, it is dropped below.
            resynced = false;
            int32_t depth = stacks.Depth();
            while (depth > 0 && !TakesToken(t, stacks.StateAt(depth - 1), terminal)) depth--;
            if (depth > 0) {
                while (stacks.Depth() > depth) stacks.Discard();
                continue;
            }
        }
        if (errorStatus == RecoveryTokens) {
            if (lookahead == EndTerminal) return 1;
            ReleaseTokenValue(stacks.lookaheadValue);
            lookahead = NoLookahead;
        }
        errorStatus = RecoveryTokens;
        for (;;) {
            action = ActionEntry(t, stacks.State(), ErrorTerminal);
            if (action != NoParseEntry && action != 0) break;
            if (stacks.Depth() == 1) return 1;
            stacks.Discard();
        }
        if (action > 0) {
            stacks.Push(action, TokenValue());
            recovering = true;
        } else {
            // A reduction on the error token is made, and the lookahead is tried again.
            reduce(-action);
        }
    }
}

// After an error production the rest of its line is dropped, so that the parse goes on
// with the next statement instead of reporting the same fault again. The end of input
// stays for the grammar.
void Parser::SkipToStatementEnd(int32_t& lookahead, TokenValue& value) {
    // A directive or head whose line failed does not set how the next line is read.
    optionMode = false;
    pragmaMode = false;
    paramListMode = false;
    for (;;) {
        if (lookahead == -1) {
            if (lastToken == TokEol || lastToken == TokEofMark || lastToken == TokEnd) return;
            lookahead = NextTokenForGrammar(&value);
            if (lookahead < 0) lookahead = TokEnd;
        }
        if (lookahead == TokEofMark || lookahead == TokEnd) return;
        const bool lineEnd = lookahead == TokEol;
        ReleaseTokenValue(value);
        lookahead = -1;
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
    else if (GetOptions() & OptClasses)
        GrammarError("expected Class, Sub, Function, Declare, Dim, Const, Structure or Enum");
    else
        GrammarError("expected Sub, Function, Declare, Dim, Const, Structure or Enum");
}
