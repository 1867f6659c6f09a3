// ParserBase: the state both parsers share: the compiler, the module being parsed, the
// source reader, the tokens around the cursor, and messages and listing events at the
// reader's current line.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "compiler/front/tokens.h"

class Block;
class Compiler;
class Constant;
class Expression;
class Module;
class SourceReader;
class StringList;
class ValList;

// Listing events the parser writes.
enum ParserEvent : int32_t {
    EventConditional = 14,
    EventOption = 16,
    EventModuleName = 17,
    EventDiagnostic = 19,
};

class ParserBase {
public:
    // The longest token text kept for messages.
    static constexpr int32_t TokenTextSize = 30;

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
    virtual Block* CurrentBlock() const;
    // Forces option bits of the module on (0), off (1) or back to default (2).
    virtual void SetOptionFlags(uint32_t mask, int32_t value);

    // mode: the reader's comment rules (ReaderMode), which the tokenizer follows.
    void AttachSource(SourceReader* reader, int32_t mode);
    int32_t ReaderMode() const { return readerMode; }
    void DetachSource();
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
    void SetTokenText(const char* text, int32_t length);
    const char* TokenText() const { return tokenText; }
    bool IsNameCharOrAlnum(int ch) const;
    void SkipRestOfLine();

    // Module statement: whether "Module name" opened the module.
    void SetModuleStatement(bool seen) { moduleStatement = seen; }
    bool HasModuleStatement() const { return moduleStatement; }
    // The name of a Module statement must be the module's own; frees name.
    void CheckModuleName(char* name);
    // The parse loop met a syntax error: remembers the line (text is not shown).
    void NoteParseError(const char* text);
    uint32_t ParseErrorLine() const { return parseErrorLine; }
    // #include_path: the compiler's include path; frees text.
    void SetIncludePath(char* text);
    // Lists of distinct texts; an empty text adds nothing; the text is always freed.
    StringList* NewStringList(char* text);
    void AddToStringList(StringList* list, char* text);

    // Expression nodes of the grammar's actions: each is null when an operand is null,
    // and each node gets the current block and line.
    // kind: the literal's token (integer, real or string); the text is taken.
    Expression* MakeConstant(int32_t kind, const TokenValue& literal);
    // A term for a name (the text is taken); null for an empty name.
    Expression* MakeTerm(char* name);
    Expression* NewUnary(int32_t op, Expression* operand);
    Expression* NewBinary(int32_t op, Expression* left, Expression* right);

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

    // Diagnostics at the current line: 1 error, 2 warning, 3 internal error.
    void Error(int32_t severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void VError(int32_t severity, const char* format, va_list args);
    // A line of the listing event file; line 0 stands for the current line.
    void TraceEvent(int32_t event, const void* object, uint32_t line);

    int32_t lastToken = 0;
    int32_t lineFirstToken = 0;

protected:
    Compiler* compiler;
    Module* module;
    SourceReader* reader = nullptr;
    int32_t readerMode = 0;
    char tokenText[TokenTextSize] = {};
    bool moduleStatement = false;
    uint32_t parseErrorLine = 0;
    // Whether a pin configuration and an Option Include were given (they fix the target).
    bool pinConfigGiven = false;
    bool optionIncludeGiven = false;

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
