// Diagnostics list: messages are stored as they arise and printed at fixed points,
// sorted by module, file and line. Also the compiler's internal-fault object.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <source_location>
#include <string>
#include <unordered_set>
#include <vector>

class Module;

// Message kinds; 0, 1 and 3 count as errors. 5 answers a position without entry.
enum MsgKind : int32_t {
    MsgSyntax = 0,
    MsgError = 1,
    MsgWarning = 2,
    MsgInternal = 3,
    MsgNotice = 4,
    MsgNone = 5,
};

// Thrown when the number of stored messages reaches the error limit.
enum ErrException : int32_t { ErrLimitReached = 1 };

bool MsgKindIsError(int32_t kind);

class ErrList {
public:
    ErrList();
    ~ErrList();
    ErrList(const ErrList&) = delete;
    ErrList& operator=(const ErrList&) = delete;

    void Release();

    int32_t Add(Module* module, const char* fileName, uint32_t line, int32_t kind,
                const char* format, va_list args);
    int32_t AddForSource(Module* module, uint32_t line, int32_t kind, const char* format,
                         va_list args);
    int32_t AddForFile(const char* fileName, uint32_t line, int32_t kind, const char* format,
                       va_list args);

    void SetLocationFormat(const char* text);
    const char* LocationFormat() const;
    void SetLimit(int32_t value) { limit = value; }
    int32_t Limit() const { return limit; }
    int32_t Count() const { return count; }

    void Sort();
    uint32_t Print(FILE* stream, bool sortFirst, Module* module);
    // Moves every entry behind those of another list (the listing keeps what was printed).
    void MoveTo(ErrList& other);
    // The kind prefix and the text of entry i, with its warning number, after lead.
    void PrintText(FILE* stream, int32_t i, const char* lead) const;

    uint32_t LineOf(int32_t i) const;
    const char* TextOf(int32_t i) const;
    int32_t KindOf(int32_t i) const;
    Module* ModuleOf(int32_t i) const;
    int32_t FindSource(Module* module, int32_t from) const;
    const char* KindPrefix(int32_t i) const;

private:
    struct Entry {
        Module* module;
        const char* fileName;
        uint32_t line;
        int32_t kind;
        int32_t sequence;
        std::string text;
    };

    bool InGroup(const Entry& e, Module* module) const;
    bool Suppressed(int32_t i) const;
    void PrintLocation(FILE* stream, const Entry& e) const;
    void PrintEntry(FILE* stream, const Entry& e) const;
    void PrintEntryText(FILE* stream, const Entry& e) const;

    std::string locationFormat;  // empty: the default "%f:%l:"
    bool hasLocationFormat = false;
    bool sorted = false;
    int32_t count = 0;
    int32_t limit = 100;
    std::vector<Entry*> entries;
    // The keys of the messages held, so that a repeat is found without a search.
    std::unordered_set<std::string> held;
};

// A fault of the compiler itself; thrown by pointer, freed by the catcher.
class InternalError {
public:
    InternalError(uint32_t sourceLine, const char* sourceFile, const char* revision,
                  const char* message, uint32_t moduleLine = 0, Module* module = nullptr);
    ~InternalError();
    InternalError(const InternalError&) = delete;
    InternalError& operator=(const InternalError&) = delete;

    void SetMessage(const char* text, bool copy);
    void Free();

    const char* SourceFile() const { return sourceFile; }
    const char* Revision() const { return revision; }
    uint32_t SourceLine() const { return sourceLine; }
    const char* Message() const { return message; }

private:
    const char* sourceFile;
    const char* revision;
    uint32_t sourceLine;
    const char* message;
    bool ownsSourceFile = false;
    bool ownsRevision = false;
    bool ownsMessage = false;
};

void PrintInternalError(FILE* stream, const InternalError* error);

// The revision every internal-error line of this program names.
inline constexpr const char* CompilerRevision = "$Rev: 2412 $";

// Throws an internal error at the caller's source line; the one way the compiler
// reports a fault of its own. The error keeps a copy of the message.
[[noreturn]] void ThrowInternal(const char* message, uint32_t moduleLine = 0,
                                Module* module = nullptr,
                                std::source_location where = std::source_location::current());
