// ParserPBasic: the parser of PBasic modules (the BS2 dialect): its token stream over the
// source reader, with the keyword tables, the target and version directive comments and
// the end-of-statement tokens that the one-line If needs, and the grammar's actions.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "compiler/front/grammar.h"
#include "compiler/front/parserbase.h"
#include "compiler/front/tokens.h"

class ExprList;
class Expression;
class ModulePBasic;
class SourceReader;

namespace parse_engine {
template <class P>
class ParseRun;
}

// Token codes of the PBasic token stream; keywords 301 to 398 follow the keyword table.
enum PBasicToken : int32_t {
    PbEnd = 0,
    PbEq = 257,
    PbNe = 258,
    PbGe = 259,
    PbLe = 260,
    PbLt = 261,
    PbGt = 262,
    PbAnd = 263,
    PbOr = 264,
    PbXor = 265,
    PbNot = 266,
    PbPlus = 268,
    PbMinus = 269,
    PbSlash = 270,
    PbStar = 271,
    PbStarStar = 272,
    PbStarSlash = 273,
    PbShl = 274,
    PbShr = 275,
    PbRemainder = 276,
    PbAbs = 277,
    PbCos = 278,
    PbDcd = 279,
    PbDig = 280,
    PbMax = 281,
    PbMin = 282,
    PbNcd = 283,
    PbRev = 284,
    PbSin = 285,
    PbSqr = 286,
    PbIdent = 287,
    PbNumber = 288,
    PbString = 289,
    PbChar = 290,
    PbEmptyString = 291,
    PbLabel = 292,
    PbEol = 293,
    PbBs2 = 295,
    PbBs2e = 296,
    PbBs2p = 297,
    PbBs2sx = 298,
    PbVersion20 = 299,
    PbVersion25 = 300,
    PbBit = 304,
    PbButton = 306,
    PbByte = 307,
    PbCount = 310,
    PbDebugIn = 313,
    PbDtmfOut = 316,
    PbElse = 317,
    PbElseIf = 318,
    PbEndWord = 319,
    PbFreqOut = 324,
    PbGet = 325,
    PbHigh = 329,
    PbInput = 335,
    PbLookDown = 342,
    PbLookUp = 343,
    PbLow = 345,
    PbNap = 347,
    PbNib = 349,
    PbOutput = 352,
    PbPause = 355,
    PbPulsIn = 362,
    PbPulsOut = 363,
    PbPut = 364,
    PbPwm = 365,
    PbRandom = 366,
    PbRcTime = 367,
    PbRead = 368,
    PbReverse = 371,
    PbSerIn = 376,
    PbSerOut = 377,
    PbShiftIn = 379,
    PbShiftOut = 380,
    PbSleep = 382,
    PbStop = 385,
    PbToggle = 390,
    PbWord = 396,
    PbWrite = 397,
    PbXout = 398,
    PbNone = 0xFFFF,
};

// Classes of the keyword table's rows.
enum PBasicWordClass : uint32_t { PbModifier = 1, PbKeyword = 2, PbFormatter = 4 };

struct PBasicWord {
    const char* name;
    uint32_t wordClass;
    int32_t token;
    uint16_t digits;
};

// The keyword table's row of a word (any case), or null.
const PBasicWord* FindPBasicWord(const char* text);
// The first keyword of a token, "Unknown Token" for none.
const char* PBasicTokenName(int32_t token);
bool IsPBasicModifierName(const char* text);
// The expression operator of an operator token, 0 for none.
int32_t PBasicOperatorOf(int32_t token);
// The data type of a size word (BIT, NIB, BYTE, WORD), else 0.
int32_t PBasicTypeOf(int32_t token);
// A directive comment after its apostrophe: its token, or PbNone.
int32_t PBasicDirective(SourceReader* reader);

class ParserPBasic : public ParserBase {
public:
    ParserPBasic(Compiler* compiler, Module* module);
    ~ParserPBasic() override;

    void OnSourceLine(char* text, int32_t& length) override;
    int32_t Reset() override;
    bool IsKeyword(const char* word) const override;
    const char* TokenName(int32_t token) const override;

    // Parses the whole module: 0 accepted, 1 abandoned, 2 stack overflow.
    int32_t Parse();

    // The token stream.
    int32_t PBasicNextToken(TokenValue* value);
    int32_t PBasicScanToken(TokenValue* value);
    int32_t NextTokenForGrammar(TokenValue* value) { return PBasicNextToken(value); }
    int32_t PreviousToken() const { return previousToken; }
    int32_t Radix() const { return radix; }
    bool IsVersion20() const { return version20; }

    // Statement builders of the grammar's actions; texts and lists handed in are theirs.
    void PBasicBeginProgram();
    void PBasicEndProgram();
    void PBasicDirectiveToken(int32_t token);
    void PBasicDeclareVar(char* name, int32_t sizeToken, Expression* count);
    void PBasicDeclareAlias(char* name, char* target);
    void PBasicDeclarePin(char* name, Expression* value);
    void PBasicDeclareCon(char* name, Expression* value);
    void PBasicAssign(Expression* target, Expression* value);
    void PBasicBranch(Expression* index, ExprList* labels, bool gosub);
    void PBasicBeginIf(Expression* condition, bool oneLine);
    void PBasicGosub(char* label);
    void PBasicReturn();
    void PBasicExit();
    void PBasicCommand(int32_t command, ExprList* args, int32_t comparison);
    void PBasicData(char* label, ExprList* items);
    // DEBUGIN and the commands that read (SERIN, LCDIN, OWIN, I2CIN) make no code: the
    // user is warned that the program will not see the input.
    void WarnInputIgnored(int32_t command);
    void PBasicDebugIn(ExprList* items);
    Expression* PBasicTerm(char* name, ExprList* args);
    Expression* PBasicVariable(char* name, ExprList* args);
    Expression* PBasicDataItem(int32_t op, Expression* value, Expression* count, int32_t size);
    Expression* PBasicFormat(int32_t format, Expression* operand, Expression* second,
                             int32_t digits = 0);
    Expression* PBasicWait(ExprList* literals);
    Expression* PBasicBinary(int32_t token, Expression* left, Expression* right);
    Expression* PBasicUnary(int32_t token, Expression* operand);
    // An empty string becomes 0 after its message; the rest as ParserBase makes them.
    Expression* MakeConstant(int32_t kind, const TokenValue& literal);
    // The name of an unnamed DATA statement.
    char* PBasicDataName();

    static constexpr int32_t EolToken = PbEol;
    int32_t syntaxErrors = 0;

private:
    template <class>
    friend class parse_engine::ParseRun;
    template <typename T>
    static T* Take(T*& field) {
        T* taken = field;
        field = nullptr;
        return taken;
    }

    // The semantic action of a rule by its number; top is the value of its last symbol.
    void RunRuleAction(int32_t action, TokenValue* top, TokenValue& result);
    // Files a made symbol in the module; false, after the message of a refusal, when the
    // module did not take it (the caller still owns it then).
    bool EnterModuleSymbol(Symbol* symbol, bool makePrivate, const char* name);
    bool SkipToStatementEnd(int32_t& lookahead, TokenValue& value, bool keepEol);
    // An error production's message at the current line, one per line.
    void GrammarError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ExpectedFollowing(const char* what, const char* after);
    void ExpectedEndOfLine(const char* after);
    void ExpectedExpression(const char* after);
    // A line that is no statement: what the innermost open If, For or Do still awaits.
    void StatementExpected();
    int32_t ScanOne(TokenValue* value);
    int32_t ScanWord(TokenValue* value);
    void TraceToken(const char* text, int32_t token, const TokenValue* value) const;
    // The trace's tail for the token the stream hands on; token -1 prints the format.
    void TraceChange(const char* format, int32_t token) const;
    ModulePBasic* PBasicModule() const;

    int32_t previousToken = PbEol;
    bool anyStatement = false;  // a token other than line and input ends was read
    int32_t deferredToken = PbNone;
    bool oneLine = false;
    int32_t insertedEols = 0;
    // The word after Then may be a label: its line end then ends the If alone.
    bool labelCandidate = false;
    bool version20 = true;
    int32_t radix = 10;
    bool setUp = false;
    uint32_t dataCounter = 0;
    uint32_t grammarErrorLine = 0;
};

// The command word as messages spell it ("'Pause'").
const char* CommandWord(int32_t token);

extern const ParseTables PBasicGrammarTables;
