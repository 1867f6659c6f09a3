// Parser: the parser of Vandrel and BasicX modules: the table-driven parse loop over the
// grammar of grammar.y with its error recovery and messages, the token stream the grammar
// reads (after conditional compilation and the rewriting of one-line Ifs), and the name
// checks of the declaration actions.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/front/parserbase.h"
#include "compiler/front/tokens.h"

class StmtAssign;

namespace parse_engine {
template <class P>
class ParseRun;
}

// What follows a variable's type and initializer.
enum VarSuffix : int32_t { SuffixNone = 0, SuffixAlias = 1, SuffixBased = 2, SuffixAttributes = 3 };
// Where a loop tests, and what.
enum LoopTest : int32_t { LoopTestBottom = 0, LoopTestTop = 1 };
enum LoopWord : int32_t { LoopNoTest = 0, LoopUntil = 1, LoopWhile = 2 };
// Inline code blocks: #asm and #c.
enum CodeBlockKind : int32_t { CodeBlockC = 2, CodeBlockAsm = 4 };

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
    // Bits that hold for the whole compilation are also set in the compiler, and only
    // where a later module changes nothing.
    void SetOptionFlags(uint32_t mask, int32_t value) override;

    // Parses the module from the attached reader: 0 accepted, 1 abandoned after a
    // syntax error, 2 when the parser's stacks would overflow.
    int32_t Parse();
    int32_t ParseLoop();

    // Messages of the grammar's error productions.
    // A line that starts no program element, worded by its first token.
    void ReportMisplacedElement();
    // A call statement (a name and arguments) followed by more than its line's end.
    void ReportCallLineError(const char* name);
    // Option TargetDevice with a word that names no device.
    void ReportUnknownDevice();
    // A faulty procedure head: what its parameter list or name lacks; unless noClose,
    // the procedure context the head opened is closed.
    void ReportParameterListError(bool noClose);
    // The end of input before the end of a procedure (by its keyword) or class.
    void ReportMissingEnd(int32_t keyword);
    // The end of input at module level: inside a procedure or class body, its end.
    void ReportMissingEndOfModule();
    // Whether a pragma's word is the one its form takes; reports any other word.
    bool IsPragma(const char* word, const char* expected);
    // "expected what following 'text'"; frees text.
    void ReportExpectedFollowing(const char* what, char* text);

    // The next token for the grammar after conditional processing; value may be null.
    int32_t NextToken(TokenValue* value);
    // NextToken, keeping the previous token and the first token of each line.
    int32_t NextTokenForGrammar(TokenValue* value);
    // The name that starts the reader's line, when the line starts with one; else empty.
    std::string_view LineFirstName() const;
    // The keyword a name starting with '.' stands for inside With Debug / With Console.
    void SetWithKeywordPrefix(const char* target);
    const char* WithKeywordPrefix() const { return withPrefix; }

    // The system module's name, which may qualify any name; the tokenizer reads it often.
    const char* const systemName;
    // Tokenizer context, set by the grammar's actions.
    bool optionMode = false;
    bool pragmaMode = false;
    bool paramListMode = false;

    // Set by every error production just before it reports.
    bool errorReported = false;
    // Syntax errors the parse loop met.
    int32_t syntaxErrors = 0;
    // The line of the last error production's message.
    uint32_t grammarErrorLine = 0;
    // The keyword of the procedure head being parsed (Sub, Function, ISR).
    int32_t procedureKeyword = 0;
    // The pass word of the parameter being read, TokNoPassWord between parameters.
    int32_t lastPassWord = TokNoPassWord;
    // The token that ends a statement, for the parse engine.
    static constexpr int32_t EolToken = TokEol;

    // ---- Statements, user types and code blocks ----
    // A leading '.' inside a With stands for the With's expression.
    Expression* MakeTerm(char* name, int32_t flags, ExprList* args, Expression* qualifier) override;
    void AddCallStatement(Expression* call, int32_t flags);
    void AddCallTask(char* task, ExprList* args, Expression* stack, Expression* size, bool quoted,
                     bool parenthesized);
    void AddAssignment(char* name, ExprList* args, int32_t flags, Expression* value,
                       Expression* qualifier);
    void AddAddressAssignment(Expression* target, Expression* value);
    void AddElementAssignment(const char* name, int32_t index, Expression* value, bool indexed);
    void FunctionSetNew(char* name, int32_t typeToken);
    void BeginWith(Expression* term);
    void EndWith();
    void BeginWhile(Expression* condition);
    void EndWhile();
    void BeginAtomic();
    void EndAtomic();
    void AddExit(int32_t token);
    void ReadCodeBlock(int32_t kind);
    void AddCodeBlock(int32_t kind);
    bool BeginEnumMembers(char* name, uint32_t word);
    bool AddEnumMember(char* name, Expression* value);
    void EndEnum();
    // userWritten false: a peripheral structure of Option Include.
    bool BeginStructureMembers(char* name, uint32_t word, bool userWritten);
    void EndStructure();
    bool BeginUnionMembers(char* name, uint32_t word);
    void EndUnion();
    static int32_t OperatorCode(int32_t token);
    // The text followed by the qualifiers of the chain (deleted); answers the text.
    char* QualifiedTypeName(char* text, Expression* chain);
    void PragmaCallTargets(char* procedure, StringList* targets, bool global);
    void WarningById(char* name, int32_t state);
    void WarningByNumber(int32_t number, int32_t state);
    void WarningPush();
    void WarningPop();

private:
    template <class>
    friend class parse_engine::ParseRun;

    // The attribute word and the procedure head's attributes per procedure depth.
    struct ElementLevel {
        uint32_t attributes = 0;
        uint32_t headWord = 0;
        char* alias = nullptr;
        Expression* base = nullptr;
        bool constructorGiven = false;
        char* constructorMember = nullptr;
        ExprList* constructorArgs = nullptr;
        void Clear();
    };

    // The semantic actions' helpers (grammar.y).
    // The attribute word of the element being parsed at this procedure depth.
    void SetElementAttributes(uint32_t word);
    uint32_t ElementAttributes() const;
    void MarkPosition();
    // Before each variable's name: no dimensions, no attribute texts yet.
    void BeginVariable();
    void DeclareVarDecl(char* name, uint32_t storage, TokenValue& type, TokenValue& init,
                        TokenValue& suffix);
    // Declare name As type: an external item.
    void DeclareExternal(char* name, uint32_t memory, TokenValue& type, TokenValue& extra);
    // The value of a type clause of a type token or a type name (taken).
    void SetTypeClause(TokenValue& clause, int32_t token, uint32_t flags);
    void SetNamedTypeClause(TokenValue& clause, char* name, uint32_t flags);
    void TakeTypeClause(TokenValue& clause, TokenValue& from, uint32_t flags);
    // A Program Memory table or vector word: its element type and attribute bits.
    void SetDataTable(TokenValue& clause, int32_t dataType, uint32_t attributes);
    // A type clause of such a word with its data source.
    void SetDataClause(TokenValue& clause, TokenValue& word, TokenValue& source, uint32_t flags);
    static int32_t TypeClauseToken(const TokenValue& type);
    void ExpectedFollowingType(const char* what, int32_t token, uint32_t flags);
    // Embedded data: the source's path and the extent of the text between "({" and "})".
    void SetEmbeddedSource(TokenValue& source) const;
    void AddVarAttrText(char* text);
    void AddProcAttrText(char* text);
    uint32_t VariableAttributeBit(const char* word);
    uint32_t ClassAttributeBit(const char* word);
    uint32_t ProcedureAttributeBit(const char* word);
    uint32_t IsrAttributeBit();
    uint32_t IsrWordBit(const char* word);
    // The dimension table of the declaration being read.
    void StartDimensions();
    void AddDimension();
    void DimensionsGiven() { dims.given = true; }
    int32_t GetArrayBase() const;
    // The procedure heads: the mark opens the context, the end closes it.
    void BeginProcedureHead(char* name, int32_t keyword, uint32_t bits);
    void BeginProcedureBody();
    void EndProcedureDef();
    void AddParameterOf(int32_t passToken, char* name, bool isArray, TokenValue& type,
                        Expression* defaultValue);
    void AddProcedureAttributes(uint32_t bits);
    void SetProcedureBase(Expression* base);
    void SetProcedureAlias(char* alias);
    void SetHeadAlias(char* alias);
    void SetConstructorList(char* member, ExprList* args);
    static char* JoinTexts(char* first, char* second);
    static const char* WithWordName(int32_t token);
    // #pragma CallTargets and GlobalCallTargets by the pragma's word.
    void PragmaCallTargetsByWord(const char* word, char* procedure, StringList* targets,
                                 bool withList);
    Expression* Binary(int32_t token, TokenValue& left, TokenValue& right);
    Expression* Unary(int32_t op, TokenValue& operand);
    // An error production's message, unless the input has ended (its end was reported).
    void GrammarErrorUnlessAtEnd(const char* text);
    void AttributeListError();
    void OperandError(TokenValue& first, const char* text);
    void ClearDeclarationState();
    bool BeginAggregate(char* name, uint32_t word, bool userWritten, bool isUnion);
    StmtAssign* AddAssignTo(Expression* target, Expression* value);
    // The procedure head whose context the attribute actions fill.
    ElementLevel& HeadLevel();

    // The semantic action of a rule by its number (the grammar's tables give it per rule);
    // top is the value of the rule's last symbol.
    void RunRuleAction(int32_t action, TokenValue* top, TokenValue& result);
    // An error production's message at the current line.
    void GrammarError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VGrammarError(const char* format, va_list args);
    // GrammarError with the text as the Part words it; a hint (when there is one and the
    // error is said) follows as a notice of its own.
    void GrammarErrorWithHint(const char* text, const std::string& hint);
    // "expected end-of-line following On", Off or Default, by the value of the word.
    void ExpectedEndOfLine(int32_t onOffDefault);
    // The last token read ended its line (or the input).
    bool ErrorAtLineEnd() const;
    // Drops the rest of the statement in which a syntax error was recovered; keepEol
    // leaves its line end as the lookahead (answering true).
    bool SkipToStatementEnd(int32_t& lookahead, TokenValue& value, bool keepEol);
    template <typename T>
    static T* Take(T*& field) {
        T* taken = field;
        field = nullptr;
        return taken;
    }
    // An expression is taken with every node at its place (Expression::SettlePlaces).
    static Expression* Take(Expression*& field);

    int32_t TokenOutsideIfHead(TokenValue* value);
    int32_t RewriteOneLineIf(TokenValue* value);
    int32_t FilterToken(TokenValue* value);
    bool RestOfLineEmpty() const;

    char* withPrefix = nullptr;
    bool temporary;
    static constexpr int32_t LevelCount = 4;
    ElementLevel levels[LevelCount];
    ElementLevel& Level();
    DimTable dims;
    BoundCell pendingLow;
    BoundCell pendingHigh;
    StringList* varAttrTexts;
    StringList* procAttrTexts;
    // A procedure head's parameters are being read.
    bool headerOpen = false;
    // The head being read opened no procedure context: its attributes go to failedHead.
    bool headFailed = false;
    ElementLevel failedHead;
    // The last inline code block read: its byte range in the source file.
    uint32_t codeBlockStart = 0;
    uint32_t codeBlockLength = 0;

    // One-line-If filter state.
    int32_t ifState = 0;
    int32_t resumeState = 0;
};
