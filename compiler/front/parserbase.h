// ParserBase: the state both parsers share: the compiler, the module being parsed, the
// source reader, the tokens around the cursor, and messages and listing events at the
// reader's current line.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/util/strings.h"
#include "compiler/front/tokens.h"
#include "compiler/model/variable.h"

class Block;
class Class;
class Compiler;
class Constant;
class Enum;
class ExprBinary;
class Expression;
class ExprList;
class Module;
class Namespace;
class ObjPtrList;
struct PeripheralStruct;
class Procedure;
class Processor;
class Statement;
class SourceReader;
class StringList;
class Struct;
class Symbol;
class ValList;

// The bits of the declaration attribute word defined by the front end.
enum DeclAttribute : uint32_t {
#define DECL_ATTR(name, bit) name = bit,
#include "compiler/front/declattr.def"
#undef DECL_ATTR
};

// Expressions held in a pointer list, owned by it (initializer values).
class ExprPtrList : public ObjPtrList {
public:
    ExprPtrList() : ObjPtrList(0, 20) {}
    ~ExprPtrList() override;
    // The items in a plain list that the receiver owns; this list is left empty.
    ObjPtrList* TakeItems();
};

// The bounds of a declaration's dimensions as the grammar reads them: expressions owned
// here until a declaration takes them. given with count 0 stands for empty parentheses.
struct DimTable {
    bool given = false;
    int16_t count = 0;
    BoundCell low[MaxDimensions];
    BoundCell high[MaxDimensions];

    ~DimTable() { Clear(); }
    void Clear();
    bool EmptyParens() const { return given && count == 0; }
    // The table with numbers in place of the expressions, for the symbol factories,
    // which free what they take when a declaration is refused.
    DimRecord Plain() const;
    // The expressions move to the variable made from Plain().
    void HandTo(Variable* variable);
};

// A bound record of the grammar: a non-null value is the bound given; a null one gives
// the default.
void SetBoundValue(BoundCell& bound, int32_t defaultValue, Expression* value);
// The data type of a type token (0 for a token that names none).
int32_t TypeOfToken(int32_t token);
// The text of a type phrase for syntax messages, with its Persistent or Program Memory
// words (flags: the declaration attribute bits of the phrase).
const char* TypeWordText(int32_t token, uint32_t flags);
// ByVal 1, ByRef 2, other tokens 0.
int32_t PassingModeOfToken(int32_t token);
// The type names DataAddress and CodeAddress (token TokIdent) become the integer type
// token of the target's address width; the text is then freed.
void MapAddressTypeToken(int32_t& token, char*& text);
// The class attribute bits every class definition adds.
void SetDefaultClassType(uint32_t flags);

// Listing events the parser writes.
enum ParserEvent : int32_t {
    EventStatement = 2,
    EventConditional = 14,
    EventOption = 16,
    EventModuleName = 17,
    EventDiagnostic = 19,
};

class ParserBase {
public:
    // The longest token text kept for messages.
    static constexpr int32_t TokenTextSize = 30;
    // The deepest nesting of blocks in a procedure (an If with its arms counts one), and of
    // namespaces: what is looked up or named through every enclosing level costs more
    // the deeper it lies.
    static constexpr int32_t MaxNesting = 256;

    ParserBase(Compiler* compiler, Module* module);
    virtual ~ParserBase();
    ParserBase(const ParserBase&) = delete;
    ParserBase& operator=(const ParserBase&) = delete;

    // Virtual operations, in slot order (the parse loop and the expression builders come
    // with the grammar).
    // Each raw source line before it is tokenized; may rewrite it in place.
    virtual void OnSourceLine(char* text, int32_t& length);
    virtual int32_t Reset();
    virtual bool IsKeyword(const char* word) const;
    virtual bool IsValidIdentifier(const char* text) const;
    virtual bool IsNameChar(int ch, bool continuation) const;
    virtual const char* TokenName(int32_t token) const;
    // The current block of the procedure context, else the module.
    virtual Block* CurrentBlock() const;
    // Forces option bits of the module on (0), off (1) or back to default (2).
    virtual void SetOptionFlags(uint32_t mask, int32_t value);

    // mode: the reader's comment rules (ReaderMode), which the tokenizer follows.
    void AttachSource(SourceReader* reader, int32_t mode);
    int32_t ReaderMode() const { return readerMode; }
    void DetachSource();
    bool ErrorLimitReached() const { return errorLimitReached; }
    SourceReader* Reader() const { return reader; }
    Compiler* GetCompiler() const { return compiler; }
    Module* GetModule() const { return module; }
    // The module's effective option word (0 without a module).
    uint32_t GetOptions() const;
    int32_t GetLanguage() const;
    void SetLanguage(int32_t mode);
    uint32_t CurrentLine() const;
    // The code type of the target's generator: 0 TQVM, 2 C, 3 C++; 5 without one.
    int32_t CodeType() const;
    Module* SystemModule() const;
    Constant* FindDefine(const char* name) const;
    // The current token's text (at most TokenTextSize - 1 characters). SetTokenText copies
    // it; SetTokenSpelling only points at it in the reader's line, which holds it until
    // the next token is read, and TokenText copies it when it is asked for.
    void SetTokenText(const char* text, int32_t length);
    void SetTokenSpelling(const char* text, int32_t length) {
        spelling = text;
        spellingLength = length;
    }
    const char* TokenText() const;
    bool IsNameCharOrAlnum(int ch) const;
    void SkipRestOfLine();

    // Module statement: whether "Module name" opened the module.
    void SetModuleStatement(bool seen) { moduleStatement = seen; }
    bool HasModuleStatement() const { return moduleStatement; }
    // The name of a Module statement must be the module's own; frees name.
    void CheckModuleName(char* name);
    // The parse loop met a syntax error: remembers the line (text is not shown).
    void NoteParseError(const char* text);
    // The parser's stacks are at their limit: an error at the line that reached it, naming
    // the limit, so the user sees why the parse stopped there.
    void ReportDepthLimit(int32_t entries);
    uint32_t ParseErrorLine() const { return parseErrorLine; }
    // #include_path: the compiler's include path; frees text.
    void SetIncludePath(char* text);
    // Lists of distinct texts; an empty text adds nothing; the text is always freed.
    StringList* NewStringList(char* text);
    void AddToStringList(StringList* list, char* text);

    // The whole parse of a module lies between these: the module's message count.
    void BeginParse();
    void EndParse();

    // Expression nodes of the grammar's actions: each is null when an operand is null,
    // and each node gets the current class, block, line and source position.
    // kind: the literal's token (integer, real or string); the text is taken.
    Expression* MakeConstant(int32_t kind, const TokenValue& literal);
    // A term for a name (the text is taken), qualified when a qualifier chain follows;
    // null for an empty name. flags 1: the name was written with parentheses.
    virtual Expression* MakeTerm(char* name, int32_t flags, ExprList* args, Expression* qualifier);
    Expression* NewUnary(int32_t op, Expression* operand);
    Expression* NewBinary(int32_t op, Expression* left, Expression* right);
    // The node of NewBinary, not yet placed.
    ExprBinary* BinaryNode(int32_t op, Expression* left, Expression* right);
    // The & operator: a sum of the type around the first operand, flattened.
    Expression* NewSum(Expression* sum, Expression* operand, int32_t type);
    ExprList* AppendNullExpr(ExprList* list);
    ExprList* NewExprList(Expression* expression);
    ExprList* AppendExpr(ExprList* list, Expression* expression);
    ExprList* JoinLists(ExprList* first, ExprList* second);
    ObjList* NewList(Expression* item);
    ObjList* AppendToList(ObjList* list, Expression* item);
    Expression* NewRange(Expression* low, Expression* high);
    // A qualified name (taken) with its arguments, the following qualifier linked behind.
    Expression* NewQualifiedName(char* name, int32_t flags, ExprList* args, Expression* following);
    // The same, followed by the exact-match qualifier.
    Expression* NewQualTerm(char* name, int32_t flags, ExprList* args, Expression* following);
    // Links a qualifier behind the last of a chain; answers the chain.
    Expression* AppendQualifier(Expression* chain, Expression* qualifier);
    // A term for a name in the current block, with a constant index when indexed.
    Expression* MakeIndexedTerm(const char* name, bool indexed, int32_t index);
    // The expression's text appended to text; both are taken, the text answered.
    char* AppendExprText(char* text, Expression* expression);

    // ---- Procedure contexts ----
    Procedure* CurrentProcedure() const { return procedure; }
    // A procedure becomes current; the one before is kept.
    void PushContext(Procedure* value);
    void PopContext();
    // Procedure contexts from the current one outward (0 at module level).
    int32_t ContextDepth() const;
    // The For (4) and Do (5) counters of the current procedure.
    int32_t LoopDepth(int32_t kind) const;
    void SetLoopDepth(int32_t kind, int32_t value, bool relative);
    Class* CurrentClass() const { return currentClass; }
    bool InClassBody() const { return classBodyOpen; }
    Namespace* CurrentNamespace() const { return currentNamespace; }
    // A structure or union whose members are being declared.
    Struct* CurrentStructure() const { return currentStruct; }
    bool InStructureBody() const { return structureBodyOpen; }

    // ---- Declarations ----
    // The attribute rules of a declaration; false when one was reported. defaultAccess
    // receives the access to add.
    bool CheckAttributes(uint32_t& word, uint32_t& defaultAccess, uint32_t defaultValue,
                         uint32_t forbidden, const char* text);
    // BasicX wants variables, constants and Enums before the first procedure.
    void CheckDeclarationOrder(const char* kind);
    // The dims, texts and expressions handed to these are theirs on every path.
    Symbol* DeclareDim(char* name, DimTable* dims, int32_t token, char* typeName,
                       Expression* length, uint32_t word, bool& initAllowed);
    Symbol* DeclareTypedVariable(char* name, DimTable* dims, int32_t token, uint32_t word,
                                 Expression* base);
    Symbol* DeclareVariable(char* name, DimTable* dims, int32_t type, uint32_t word,
                            Expression* base);
    DimTable* DeclarationDims(DimTable* dims, DimTable& empty, const char* name);
    Symbol* DeclareStringVariable(char* name, DimTable* dims, int32_t token, Expression* length,
                                  uint32_t word);
    Symbol* DeclareUserTypeVariable(char* name, DimTable* dims, char* typeName, uint32_t word,
                                    Expression* base);
    // The initial values of a declared variable; takes the list.
    void SetInitializer(Variable* variable, ExprPtrList* values);
    void AddVarInit(Variable* variable, ExprPtrList* values);
    Symbol* DeclareAlias(char* name, DimTable* dims, int32_t token, Expression* target,
                         uint32_t word);
    Symbol* DeclareUserTypeAlias(char* name, DimTable* dims, char* typeName, Expression* target,
                                 uint32_t word);
    Symbol* DeclareConstant(char* name, int32_t token, Expression* value, uint32_t word);
    Symbol* DeclareEnumConstant(char* name, char* enumName, Expression* value, uint32_t word);
    void SetProgMemInitFile(Symbol* symbol, char* file, int32_t first, int32_t second);
    // A refused declaration: the duplicate or illegal-name message.
    void ReportSymbolException(const char* name, const char* text, int32_t code, Symbol* existing);

    // ---- Classes, namespaces and procedures ----
    bool BeginClass(char* name, uint32_t word, char* baseName, StringList* includes);
    bool BeginMethod(const char* name, uint32_t word);
    Variable* DeclareClassMember(const char* name, const DimRecord* record, int32_t type,
                                 uint32_t word, uint32_t line);
    // "class member ... already defined at line ..." for a name the current class has.
    void ReportClassMemberTaken(const char* name);
    void SetClassDefaultAccess(int32_t access);
    void EndClass();
    void AddConstructorList(char* member, ExprList* args);
    bool BeginNamespace(char* name, uint32_t word);
    void EndNamespace();
    bool BeginProcedure(char* name, uint32_t word);
    void AddParameter(char* name, int32_t typeToken, int32_t passToken, uint32_t flags,
                      Expression* defaultValue);
    void AddUserTypeParameter(char* name, char* typeName, int32_t passToken, uint32_t flags,
                              Expression* defaultValue);
    uint32_t ParameterCount() const;
    void SetReturnType(int32_t typeToken);
    void SetReturnTypeName(char* typeName);
    // The procedure's end: its attributes (word), alias text and base expression are
    // taken; texts are the quoted attributes of the head.
    void EndProcedure(uint32_t word, char* alias, Expression* base, const StringList* texts);
    // Closes the blocks still open in the procedure down to kind (21: the body); false
    // when the kind is not open.
    bool UnwindTo(int32_t kind);

    // ---- Block statements ----
    void BeginIf(Expression* condition);
    void AddElseIf(Expression* condition);
    void AddElse();
    void EndIf();
    void BeginFor(char* name, Expression* start, Expression* end, Expression* step, int32_t flags);
    void AddNext(char* name);
    void EndFor();
    void BeginDo();
    void AddLoop(int32_t position, int32_t sense, Expression* condition, bool wend);
    void EndDo();
    void BeginSelect(Expression* selection);
    void AddCase(ExprList* values);
    void AddCaseElse();
    void EndSelect();
    void AddLabel(char* name);
    void AddGoto(char* name, bool prefix);
    void AddCall(char* name, ExprList* args, int32_t flags);
    void AddDebugPrint(ExprList* args, int32_t flags);
    void AddConsoleWrite(ExprList* args, bool newline);
    // An End statement that closes nothing.
    void ReportEndMismatch();
    // The end statement of the current block (end kind); unless it is the hidden end of
    // an If arm, the block's parent becomes current.
    void CloseBlock(int32_t endKind);
    // A block of the statement kind is open around the current one.
    bool IsOpen(int32_t kind) const;

    // ---- Option directives: each applies one form at the current line ----
    bool IsFirstModule() const;
    // Whether a compilation-wide setting may be made here; reports when asked.
    bool CheckFirstModule(bool report);
    void SetNameStyle(int32_t style);
    int32_t GetNameStyle() const;
    void SetSignOn(int32_t value);
    void SetArrayBase(int32_t value);
    // isDefault: Option StringSize Default.
    void SetStringSize(int32_t value, bool isDefault);
    void SetTargetDevice(uint32_t deviceId);
    void SetTaskStackMargin(int32_t value);
    // units: K, M or another word (taken), or null.
    void SetCodeLimit(uint32_t value, char* units);
    void SetCodeType(int32_t type);
    void SetPortPinEncoding(bool on);
    void SetOrigStringTableFormat();
    // A configuration string for a port (target PinTargetPort, number the port), one pin
    // (PinTargetPin, the package pin number) or an LED (PinTargetLed, 1 to 4); the text
    // is freed when release is set.
    void ConfigurePort(int32_t target, uint32_t number, const char* text, bool release);
    // A pin number from a package number or a designator (letter code * 256 + digit);
    // 0 after a message.
    uint32_t ResolvePin(uint32_t pin, bool designator);
    void SetPinState(uint32_t pin, int32_t state, bool designator);
    // Applies the states in order and deletes the list.
    void SetPinStates(uint32_t pin, ValList* states, bool designator);
    void SetRtc(bool on);
    void SetUserInit(char* name, bool post);
    void AddUserTask(char* name);
    void SetMultiTask(bool on);
    void SetUartDelay(uint32_t value);
    // The expression operations take and delete the expression.
    void SetPersistentSize(Expression* value);
    void SetRamSize(Expression* value);
    void SetRamStart(uint32_t value);
    // reserve: HeapReserve rather than HeapSize.
    void SetHeapSize(Expression* value, bool reserve);
    void SetHeapLimit(Expression* value);
    void SetHeapLimitValue(int32_t value);
    void SetMainTaskStackSize(Expression* value);
    // Both texts are taken.
    void MapSymbol(char* name, char* linkName);
    // Null for Off.
    void SetUserPersistentInit(Expression* value);
    void SetSystemPersistentEmit(bool on);
    void SetQueueSize(Expression* value, bool transmit);
    // Null for Default.
    void SetConsoleSpeed(Expression* value);
    // channel 0 None, 1 to 12 Com1 to Com12; isDefault for Console Default.
    void SetConsoleChannel(int32_t channel, bool isDefault);
    void SetConsolePin(uint32_t pin, bool designator, bool inverted);
    void SetDebugChannel(int32_t channel);
    void SetSerialReadStrobe(uint32_t pin, bool designator);
    void SetComChannels(Expression* value);
    // Null for Off and Default.
    void SetAtnChar(Expression* value);
    void SetOCModulateEnable(uint32_t value);
    void SetX10Interrupt(uint32_t interrupt);
    void SetDefaultIsr(bool on);
    // The texts are taken.
    void SetDeviceParameterText(char* name, char* value);
    void SetDeviceParameterNumber(char* name, uint32_t value);
    void SetExtRamConfigOnOff(bool on);
    void SetExtRamConfig(Expression* value);
    void SetExtRamConfigValue(uint32_t value);
    void AddLibrary(char* name);
    void SetArduino(char* directory);
    // #pragma StackUse: the stack size of a procedure by name (taken), or of the current
    // procedure without one.
    void SetStackUse(char* name, uint32_t size);
    // Option Include: the peripheral structures of the target by name; deletes the list.
    void IncludePeripherals(int32_t access, StringList* names);

    // #include: a module, or a C or C++ source with designator C or CPP; frees the texts.
    void IncludeFile(char* file, char* designator);
    // #import: the declarations of a header; access 0 takes the default (Private). Frees
    // the texts and the list.
    void ImportDeclarations(char* file, StringList* names, int32_t access, char* designator);

    // An error the source reader finds in the text, at that physical line.
    void SourceError(uint32_t line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Diagnostics at the current line: 1 error, 2 warning, 3 internal error.
    void Error(int32_t severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void VError(int32_t severity, const char* format, va_list args);
    // The same at another line of the module.
    void ErrorAt(uint32_t line, int32_t severity, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void VErrorAt(uint32_t line, int32_t severity, const char* format, va_list args);
    // A line of the listing event file; line 0 stands for the current line.
    void TraceEvent(int32_t event, const void* object, uint32_t line);

    int32_t lastToken = 0;
    int32_t lineFirstToken = 0;

protected:
    // Files a new symbol by the rules of a declaration; answers the symbol, or null
    // after reporting a refusal (the symbol is then deleted).
    Symbol* CreateVariable(char* name, DimTable* dims, int32_t type, uint32_t word,
                           uint32_t defaultAccess, uint32_t givenWord);
    // Option Include: a structure of the target's peripheral registers.
    void DeclarePeripheralStruct(const char* name, const PeripheralStruct* description,
                                 int32_t access, uint32_t variants);
    // The class, line and source position of a new node.
    Expression* Placed(Expression* node) const;
    // Placed, the node holding its place for its subtree (Expression::SetPlaceWhole): the
    // expression is settled when it is taken whole.
    Expression* PlacedWhole(Expression* node) const;
    // The Based part of a declaration: a reference based on the expression.
    void MakeBased(Variable* variable, Expression* base, bool unbounded);
    // A replacement name for a duplicate: the format with the rename counter.
    char* ReplacementName(const char* format);
    bool FileProcedure(Procedure* made, uint32_t word);
    // The processor model of the target, or null.
    Processor* TargetProcessor() const;
    void AddTypedParameter(char* name, int32_t type, const char* typeName, int32_t passToken,
                           uint32_t flags, Expression* defaultValue);
    void ApplyProcedureTexts(const StringList* texts, std::unique_ptr<char, StrFree>& alias);
    void RefuseCodeAttributes(uint32_t word, const char* noun);
    // The end statement of an outermost procedure.
    void AddProcedureEnd(Procedure* ended);
    // The Gotos parsed before their label existed are linked to it.
    void ResolvePendingGotos();
    // A statement appended to the current block at the current line, and traced.
    void Append(Statement* statement, bool traced);
    void AppendAndEnter(Block* statement);
    // Enters a block statement of the procedure; one nested deeper than blocks may nest
    // is refused with the module.
    void EnterNested(Block* statement);
    void RefuseDeepNamespaces();
    // An If arm for the condition (none for Else), entered.
    Block* OpenArm(Expression* condition);
    bool NextArm(Expression* condition, const char* refusal);
    // A block's end (or next arm) without its beginning: the error, and the question after
    // each call statement of the procedure so far whose name may be the beginning misspelt.
    void UnmatchedEnd(const char* message);
    void AddEndCase();
    void EndCaseArm();
    void AddCaseArm(ExprList* values, const char* refusal);

    Compiler* compiler;
    Module* module;
    SourceReader* reader = nullptr;
    int32_t readerMode = 0;
    mutable char tokenText[TokenTextSize] = {};
    mutable const char* spelling = nullptr;
    int32_t spellingLength = 0;
    bool moduleStatement = false;
    uint32_t parseErrorLine = 0;
    // Whether a pin configuration and an Option Include were given (they fix the target).
    bool pinConfigGiven = false;
    bool optionIncludeGiven = false;
    Procedure* procedure = nullptr;
    Procedure* savedProcedure = nullptr;
    // The call statements of the procedure so far whose name is spelt near a statement
    // keyword ("Whille x < 3"), with the question to ask (MisspeltStatementHint).
    struct MisspeltStatement {
        uint32_t line;
        std::string hint;
    };
    std::vector<MisspeltStatement> misspeltStatements;
    Class* currentClass = nullptr;
    // A Class head was read: its body's members are not declared.
    bool classBodyOpen = false;
    Namespace* currentNamespace = nullptr;
    Struct* currentStruct = nullptr;
    // A Structure, Union or Type head was read (its structure may have been refused).
    bool structureBodyOpen = false;
    Enum* currentEnum = nullptr;
    // The access of class members declared without one.
    uint32_t classDefaultAccess = 0;
    // The header word of the last procedure begun, as its checks left it.
    uint32_t headerWord = 0;
    // The reader's cursor at the last position mark.
    int32_t sourcePosition = 0;
    int32_t messagesAtStart = 0;
    int32_t forDepth = 0;
    int32_t doDepth = 0;
    // The module was refused while it was parsed: the parse ends.
    bool abandoned = false;
    // The error limit was reached during the parse: the parse ends at its next step, so
    // that the values its actions hold are freed, and the limit is reported after it.
    bool errorLimitReached = false;
    uint16_t renameCounter = 0;
    uint16_t procedureCount = 0;
    // Gotos whose label was not yet defined when they were parsed.
    ObjPtrList* pendingGotos = nullptr;

private:
    // The constant integral value of an Option's expression, which it deletes.
    int32_t ConstIntegral(Expression* value, uint32_t& result);
    bool OptionValue(Expression* value, const char* nonConstant, uint32_t& result);
    bool FitsInRam(const char* setting, uint32_t value);
    // The quoted device name for messages, with its package for a plain AVR chip.
    std::string DeviceText() const;
    const char* DeviceName() const;
    void SetDeviceParameter(char* name, const char* value);
};

// Targets of ParserBase::ConfigurePort.
enum PinTarget : int32_t { PinTargetPort = 0, PinTargetPin = 1, PinTargetLed = 2 };
