// The table-driven LALR(1) automaton both grammars run: the state and value stacks,
// yacc-style error recovery, and the resumption of the parse at the next statement after
// an error production. A parser type P supplies the tokens (NextTokenForGrammar), the
// rules' actions (RunRuleAction, by the action's number), the skip to the end of a failed
// statement (SkipToStatementEnd), the parse-error note and count, and its end-of-statement
// token (P::EolToken).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "compiler/front/grammar.h"
#include "compiler/front/tokenizer.h"
#include "compiler/front/tokens.h"

namespace parse_engine {

constexpr int32_t InitialDepth = 200;
constexpr int32_t MaxDepth = 10000;
constexpr int32_t ErrorTerminal = 1;
constexpr int32_t UndefinedTerminal = 2;
constexpr int32_t NoLookahead = -1;
// Tokens shifted after an error before errors are reported again.
constexpr int32_t RecoveryTokens = 3;

// The state stack and the value stack in step, their first entries in place, and the
// lookahead's value; whatever they still own is freed when the parse ends, however it ends.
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
    // Replaces the top n entries (n > 0) by state with the value of the first of them,
    // which stays where it is.
    void Fold(int32_t n, int32_t state) {
        depth -= n - 1;
        states[depth - 1] = static_cast<int16_t>(state);
    }
    // Drops the top entry and what its value owns.
    void Discard() { ReleaseTokenValue(values[--depth]); }
    int32_t State() const { return states[depth - 1]; }
    // The state under the top n entries.
    int32_t StateBelow(int32_t n) const { return states[depth - 1 - n]; }
    const int16_t* States() const { return states; }
    TokenValue* Top() { return &values[depth - 1]; }
    int32_t Depth() const { return depth; }

    TokenValue lookaheadValue;

private:
    int16_t stateArea[InitialDepth];
    TokenValue valueArea[InitialDepth];
    int16_t* states;
    TokenValue* values;
    int32_t depth = 0;
    int32_t capacity = InitialDepth;
};

inline int32_t Translate(const ParseTables& t, int32_t token) {
    return token >= 0 && token < t.translateCount ? t.translate[token] : UndefinedTerminal;
}

// The table entry of state for terminal, or NoParseEntry.
inline int32_t ActionEntry(const ParseTables& t, int32_t state, int32_t terminal) {
    const int32_t base = t.actionBase[state];
    if (base == NoParseEntry) return NoParseEntry;
    const int32_t index = base + terminal;
    if (index < 0 || index > t.lastIndex || t.check[index] != terminal) return NoParseEntry;
    return t.table[index];
}

inline int32_t GotoState(const ParseTables& t, int32_t nonterminal, int32_t exposed) {
    const int32_t symbol = nonterminal - t.terminalCount;
    const int32_t base = t.gotoBase[symbol];
    const int32_t index = base + exposed;
    if (base != NoParseEntry && index >= 0 && index <= t.lastIndex && t.check[index] == exposed)
        return t.table[index];
    return t.defaultGoto[symbol];
}

// The states states[0..depth) after the reductions (default ones too) they make on
// terminal; shifted tells whether terminal is then shifted, else it is an error there,
// and kept how many of the given states are left untouched.
inline std::vector<int32_t> ReduceOn(const ParseTables& t, const int16_t* states, int32_t depth,
                                     int32_t terminal, bool& shifted, size_t& kept) {
    std::vector<int32_t> stack(states, states + depth);
    shifted = false;
    kept = stack.size();
    while (!stack.empty()) {
        const int32_t state = stack.back();
        int32_t action = ActionEntry(t, state, terminal);
        if (action == NoParseEntry) action = -t.defaultAction[state];
        if (action > 0) {
            shifted = true;
            return stack;
        }
        if (action == 0 || action == NoParseEntry) return stack;
        const int32_t rule = -action;
        const int32_t length = t.ruleLength[rule];
        if (length >= static_cast<int32_t>(stack.size())) return stack;
        stack.resize(stack.size() - static_cast<size_t>(length));
        kept = std::min(kept, stack.size());
        stack.push_back(GotoState(t, t.ruleLeft[rule], stack.back()));
    }
    return stack;
}

inline bool AcceptsToken(const ParseTables& t, const int16_t* states, int32_t depth,
                         int32_t terminal) {
    bool shifted = false;
    size_t kept = 0;
    ReduceOn(t, states, depth, terminal, shifted, kept);
    return shifted;
}

// Whether the error that terminal meets stays inside the construct that began at index
// from: the reductions on terminal leave the states below from alone, and the first
// state that recovery finds taking the error token is at from or above.
inline bool ErrorTakenWithin(const ParseTables& t, const int16_t* states, int32_t depth,
                             int32_t terminal, int32_t from) {
    bool shifted = false;
    size_t kept = 0;
    const std::vector<int32_t> stack = ReduceOn(t, states, depth, terminal, shifted, kept);
    if (shifted || static_cast<int32_t>(kept) < from) return false;
    for (size_t i = stack.size(); i-- > 0;) {
        const int32_t action = ActionEntry(t, stack[i], ErrorTerminal);
        if (action != NoParseEntry && action != 0) return static_cast<int32_t>(i) >= from;
    }
    return false;
}

// Whether the value owns a text, list or expression; most own nothing.
inline bool OwnsParts(const TokenValue& value) {
    return (reinterpret_cast<uintptr_t>(value.text) | reinterpret_cast<uintptr_t>(value.text2) |
            reinterpret_cast<uintptr_t>(value.list) | reinterpret_cast<uintptr_t>(value.expr) |
            reinterpret_cast<uintptr_t>(value.exprs)) != 0;
}

// Frees what a value popped from the stack owns.
inline void ReleasePopped(TokenValue& value) {
    if (OwnsParts(value)) ReleaseTokenValue(value);
}

// Frees what a right-hand value owns unless the rule's value kept it.
inline void ReleaseUnlessKept(TokenValue& value, const TokenValue& kept) {
    if (!OwnsParts(value)) return;
    if (value.text == kept.text || value.text == kept.text2) value.text = nullptr;
    if (value.text2 == kept.text || value.text2 == kept.text2) value.text2 = nullptr;
    if (value.list == kept.list) value.list = nullptr;
    if (value.expr == kept.expr) value.expr = nullptr;
    if (value.exprs == kept.exprs) value.exprs = nullptr;
    ReleasePopped(value);
}

// The owned parts of the first symbol's value, which the rule's value starts without.
struct OwnedParts {
    char* text;
    char* text2;
    ObjList* list;
    Expression* expr;
    ExprList* exprs;

    // Moves the parts out of value.
    explicit OwnedParts(TokenValue& value)
        : text(value.text),
          text2(value.text2),
          list(value.list),
          expr(value.expr),
          exprs(value.exprs) {
        value.text = value.text2 = nullptr;
        value.list = nullptr;
        value.expr = nullptr;
        value.exprs = nullptr;
    }
    bool Any() const {
        return (reinterpret_cast<uintptr_t>(text) | reinterpret_cast<uintptr_t>(text2) |
                reinterpret_cast<uintptr_t>(list) | reinterpret_cast<uintptr_t>(expr) |
                reinterpret_cast<uintptr_t>(exprs)) != 0;
    }
};

template <typename T>
inline void KeepDefault(T*& result, T* first, T* now) {
    if (!result && now == first) result = first;
}

// An owned part is the rule's when the action stores it, or when the action leaves it in
// the first symbol's value and stores nothing in its place.
inline void KeepDefaults(TokenValue& result, const OwnedParts& first, const TokenValue& now) {
    KeepDefault(result.text, first.text, now.text);
    KeepDefault(result.text2, first.text2, now.text2);
    KeepDefault(result.list, first.list, now.list);
    KeepDefault(result.expr, first.expr, now.expr);
    KeepDefault(result.exprs, first.exprs, now.exprs);
}

// One run of the automaton over a module: the stacks, the lookahead and the state of
// error recovery, with one small operation per step of the loop.
template <class P>
class ParseRun {
public:
    ParseRun(P& parser, const ParseTables& tables) : parser(parser), t(tables) {
        stacks.Push(0, TokenValue());
    }
    // A shifted value stays behind in the lookahead's place, owned by the stack.
    ~ParseRun() {
        if (lookahead == NoLookahead) LookaheadValue() = TokenValue();
    }
    ParseRun(const ParseRun&) = delete;
    ParseRun& operator=(const ParseRun&) = delete;

    // 0 accepted, 1 abandoned, 2 stack overflow. The lookahead's terminal is translated
    // once per token, and a reduction without an action is made in the loop itself. Only
    // a rule's action gives the parse up, so that is looked at after reductions alone.
    int32_t Run() {
        if (parser.abandoned) return 1;
        for (;;) {
            if (stacks.Full() && !stacks.Grow()) {
                parser.NoteParseError("parser stack overflow");
                parser.ReportDepthLimit(MaxDepth);
                return 2;
            }
            const int32_t state = stacks.State();
            const int32_t base = t.actionBase[state];
            int32_t rule = t.defaultAction[state];
            if (base != NoParseEntry) {
                ReadLookahead();
                const int32_t index = base + terminal;
                if (index >= 0 && index <= t.lastIndex && t.check[index] == terminal) {
                    const int32_t action = t.table[index];
                    if (action == t.finalState) return 0;
                    if (action > 0) {
                        Shift(action);
                        continue;
                    }
                    if (action != NoParseEntry) rule = action == 0 ? 0 : -action;
                }
            }
            if (rule > 0) {
                if (recovering)
                    ReduceRecovering(rule);
                else
                    Apply(rule);
            } else if (const int32_t ended = Recover(); ended >= 0) {
                return ended;
            }
            if (parser.abandoned) return 1;
        }
    }

private:
    void ReadLookahead() {
        if (lookahead != NoLookahead) return;
        lookahead = parser.NextTokenForGrammar(&LookaheadValue());
        if (lookahead < 0) lookahead = TokEnd;
        terminal = Translate(t, lookahead);
    }

    TokenValue& LookaheadValue() { return stacks.lookaheadValue; }

    // The end of input is never consumed.
    void Shift(int32_t state) {
        if (errorStatus > 0) errorStatus--;
        resynced = false;
        if (atLineStart) lineDepth = stacks.Depth();
        atLineStart = lookahead == P::EolToken;
        eolRetried = holdEol = false;
        if (lookahead == TokEnd) {
            stacks.Push(state, TokenValue());
            return;
        }
        // The value moves to the stack; the next token's value is written over it whole.
        stacks.Push(state, LookaheadValue());
        lookahead = NoLookahead;
    }

    // The first reduction after an error token is its error production's.
    void Reduce(int32_t rule) {
        if (recovering) {
            ReduceRecovering(rule);
            return;
        }
        Apply(rule);
    }

    // A rule without an action keeps its first symbol's value whole, in place, and an
    // empty one has an empty value; what the rule's value does not keep is freed.
    // Most reductions without an action fold one symbol: only the top state changes.
    [[gnu::always_inline]] void Apply(int32_t rule) {
        const int32_t length = t.ruleLength[rule];
        if (const int32_t action = t.ruleAction[rule])
            RunAction(rule, action - 1, length);
        else if (length == 1)
            stacks.Fold(1, GotoState(t, t.ruleLeft[rule], stacks.StateBelow(1)));
        else
            Fold(rule, length);
    }

    // An error production ends in the error token; others may go on after it.
    void ReduceRecovering(int32_t rule) {
        const bool endsInError = t.ruleLength[rule] > 0 && stacks.Depth() == errorDepth;
        Apply(rule);
        if (stacks.Depth() <= errorDepth) EndRecovery(endsInError);
    }

    void Fold(int32_t rule, int32_t length) {
        if (length > 0) {
            TokenValue* top = stacks.Top();
            for (int32_t i = 0; i < length - 1; i++) ReleasePopped(top[-i]);
            stacks.Fold(length, GotoState(t, t.ruleLeft[rule], stacks.StateBelow(length)));
        } else {
            stacks.Push(GotoState(t, t.ruleLeft[rule], stacks.State()), TokenValue());
        }
    }

    // The reduction took the error token off the stack; after an error production the
    // rest of its statement is skipped.
    void EndRecovery(bool endsInError) {
        recovering = false;
        if (!endsInError) return;
        resynced = true;
        // The line's end stays when the construct goes on with it, or once when the
        // construct of the failed line has an error production of its own for it.
        const int32_t eol = Translate(t, P::EolToken);
        const bool eolFits = AcceptsToken(t, stacks.States(), stacks.Depth(), eol);
        const bool retry = !eolFits && !eolRetried &&
                           ErrorTakenWithin(t, stacks.States(), stacks.Depth(), eol, lineDepth);
        const bool kept = parser.SkipToStatementEnd(lookahead, LookaheadValue(), eolFits || retry);
        if (lookahead != NoLookahead) terminal = Translate(t, lookahead);
        if (kept && retry) eolRetried = holdEol = true;
        atLineStart = !kept;
    }

    // The rule's value starts as its first symbol's, without what that value owns (see
    // KeepDefaults); right-hand values that own nothing are passed over.
    [[gnu::always_inline]] void RunAction(int32_t rule, int32_t action, int32_t length) {
        TokenValue* top = stacks.Top();
        TokenValue* first = length > 0 ? top + 1 - length : nullptr;
        TokenValue result = first ? *first : TokenValue();
        const OwnedParts parts(result);
        parser.RunRuleAction(action, top, result);
        if (first && parts.Any()) KeepDefaults(result, parts, *first);
        for (int32_t i = 0; i < length; i++) ReleaseUnlessKept(top[-i], result);
        stacks.Pop(length);
        stacks.Push(GotoState(t, t.ruleLeft[rule], stacks.State()), result);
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
            if (holdEol && lookahead == P::EolToken) {
                holdEol = false;
            } else if (lookahead != NoLookahead) {
                ReleaseTokenValue(LookaheadValue());
                lookahead = NoLookahead;
            }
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
            errorDepth = stacks.Depth();
        } else {
            // A reduction on the error token is made, and the lookahead is tried again.
            Reduce(-action);
        }
        return -1;
    }

    // The construct that held a recovered error cannot go on with the next line: it is
    // abandoned for the construct in which the failed line began, when that takes the
    // line's first token. One attempt: when it does not, or the token fails again, the
    // token is dropped.
    bool ResumeEnclosing() {
        resynced = false;
        const int32_t depth = lineDepth < stacks.Depth() ? lineDepth : stacks.Depth();
        if (!AcceptsToken(t, stacks.States(), depth, Translate(t, lookahead))) return false;
        while (stacks.Depth() > depth) stacks.Discard();
        return true;
    }

    P& parser;
    // A copy, so that a table is one load away.
    const ParseTables t;
    ParseStacks stacks;
    int32_t lookahead = NoLookahead;
    // The lookahead's terminal, while there is a lookahead.
    int32_t terminal = UndefinedTerminal;
    int32_t errorStatus = 0;
    // Set while an error token is on the stack.
    bool recovering = false;
    // Set from the end of that production's statement until the next token is shifted.
    bool resynced = false;
    // The stack depth with the error token on top, while it is there.
    int32_t errorDepth = 0;
    // The stack depth before the first token of the current line was shifted.
    int32_t lineDepth = 1;
    bool atLineStart = true;
    // The line's end was kept for an error production of the failed line's construct:
    // it is not dropped by the next recovery (holdEol), and kept that way only once.
    bool eolRetried = false;
    bool holdEol = false;
};

}  // namespace parse_engine
