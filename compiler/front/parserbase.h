// ParserBase: the state both parsers share: the compiler, the module being parsed, the
// source reader, the tokens around the cursor, and messages and listing events at the
// reader's current line.
#pragma once

#include <cstdarg>
#include <cstdint>

class Block;
class Compiler;
class Constant;
class Module;
class SourceReader;
class StringList;

// Listing events the parser writes.
enum ParserEvent : int32_t {
    EventConditional = 14,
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
};
