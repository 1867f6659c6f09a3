/*
 * Common ground for a parser: it ties a compiler, a module and a source reader together and gives
 * defaults for the hooks a derived parser overrides. AttachSource registers the parser as the
 * reader's client, and lookups and line numbers then go through that reader until DetachSource.
 * Printf-style errors pass through VErrorAt, which takes the line given or the reader's current
 * one, hands the text to the compiler and then writes a listing event. Many methods test their
 * compiler, module or reader pointer first and fall back to a neutral result.
 */
#include "compiler/front/parserbase.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/sourcereader.h"
#include "compiler/target/codegen.h"

ParserBase::ParserBase(Compiler* compiler, Module* module)
    : compiler(compiler), module(module), pendingGotos(new ObjPtrList(0, 20)) {}

ParserBase::~ParserBase() {
    // Detaching first keeps the reader, which can live longer, from holding a pointer to a
    // destroyed client.
    DetachSource();
    delete pendingGotos;
}

void ParserBase::OnSourceLine(char*, int32_t&) {}
int32_t ParserBase::Reset() { return 0; }
bool ParserBase::IsKeyword(const char*) const { return false; }
bool ParserBase::IsValidIdentifier(const char* text) const { return text && *text; }

bool ParserBase::IsNameChar(int ch, bool continuation) const {
    return compiler && compiler->IsNameCharOrAlnum(ch, continuation ? 1 : 0);
}

const char* ParserBase::TokenName(int32_t) const { return ""; }

void ParserBase::AttachSource(SourceReader* source, int32_t mode) {
    reader = source;
    readerMode = mode;
    // Reset is virtual and runs once reader and readerMode are set, so an override can use both;
    // the parser becomes the client only afterwards.
    lastToken = Reset();
    if (reader) reader->SetClient(this);
}

// The reader may outlive the parser (a module's reader hands its defines on).
void ParserBase::DetachSource() {
    // The client is cleared only while it is still this parser, so a client registered since then
    // stays in place.
    if (reader && reader->Client() == this) reader->SetClient(nullptr);
    reader = nullptr;
}

uint32_t ParserBase::GetOptions() const { return module ? module->OptionWord() : 0; }
int32_t ParserBase::GetLanguage() const { return module ? module->LanguageMode() : 0; }

void ParserBase::SetLanguage(int32_t mode) {
    if (module) module->SetLanguage(mode);
    // GetLanguage reads the module's mode alone, so the reader is set here too to keep the two in
    // step.
    if (reader) reader->SetLanguage(mode);
}

uint32_t ParserBase::CurrentLine() const {
    return reader ? static_cast<uint32_t>(reader->LineNumber()) : 0;
}

int32_t ParserBase::CodeType() const {
    return compiler && compiler->GetCodeGen() ? compiler->CodeGenKind() : 5;
}

Module* ParserBase::SystemModule() const {
    return compiler ? compiler->GetSystemModule() : nullptr;
}

Constant* ParserBase::FindDefine(const char* name) const {
    return reader ? reader->FindDefine(name) : nullptr;
}

void ParserBase::SetTokenText(const char* text, int32_t length) {
    if (!text) text = "";
    if (length > TokenTextSize - 1) length = TokenTextSize - 1;
    std::memcpy(tokenText, text, static_cast<size_t>(length));
    tokenText[length] = 0;
    // Dropping the pending spelling stops the next TokenText from overwriting this text with an
    // older token.
    spelling = nullptr;
}

// Copies a pending spelling on first request, then clears it, so later calls answer from the
// buffer even after the reader's line has changed. A 40-character token is cut to 29 characters,
// with the terminator at index 29. The result points into the parser's own buffer, which a later
// token overwrites.
const char* ParserBase::TokenText() const {
    if (spelling) {
        const int32_t length = spellingLength < TokenTextSize - 1 ? spellingLength : TokenTextSize - 1;
        std::memcpy(tokenText, spelling, static_cast<size_t>(length));
        tokenText[length] = 0;
        spelling = nullptr;
    }
    return tokenText;
}

bool ParserBase::IsNameCharOrAlnum(int ch) const {
    // The mask keeps the argument within the range isalnum accepts: a signed char of -28 becomes
    // 228. IsNameChar gets the unmasked value.
    return std::isalnum(ch & 0xFF) || ch == '_' || IsNameChar(ch, false);
}

void ParserBase::SkipRestOfLine() {
    if (reader) reader->SkipRestOfLine(false);
}

void ParserBase::CheckModuleName(char* name) {
    if (module && name && CompareNoCase(name, module->Name()) != 0) {
        Error(MsgError, "specified module name conflicts with implicit module name \"%s\"",
              module->Name());
        TraceEvent(EventModuleName, nullptr, 0);
    }
    // The name is freed whether or not it matched; a mismatch is reported but does not stop the
    // parse here.
    std::free(name);
}

void ParserBase::NoteParseError(const char*) {
    parseErrorLine = CurrentLine();
    if (module) module->SetErrorLine(parseErrorLine);
}

void ParserBase::ReportDepthLimit(int32_t entries) {
    Error(MsgError, "parser stack overflow: the source is nested past the parser's limit of %ld "
                    "stack entries",
          static_cast<long>(entries));
}

void ParserBase::BeginParse() { messagesAtStart = compiler ? compiler->MessageCount(false) : 0; }

void ParserBase::EndParse() {
    // Only the messages added since BeginParse count: 3 at the start and 5 now add 2 to the
    // module's total.
    if (compiler && module)
        module->AddMessageTotal(compiler->MessageCount(false) - messagesAtStart);
}

void ParserBase::SetIncludePath(char* text) {
    if (compiler) compiler->SetIncludePath(text);
    std::free(text);
}

StringList* ParserBase::NewStringList(char* text) {
    StringList* list = new StringList(false, 0, 20);
    AddToStringList(list, text);
    return list;
}

void ParserBase::AddToStringList(StringList* list, char* text) {
    // AddUnique answering true ends this function's responsibility for the text; with no list, or
    // on false, it is freed here.
    if (!list || !list->AddUnique(text, false)) std::free(text);
}

void ParserBase::Error(int32_t severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VError(severity, format, args);
    va_end(args);
}

void ParserBase::SourceError(uint32_t line, const char* format, ...) {
    if (!compiler) return;
    va_list args;
    va_start(args, format);
    // Goes straight to the compiler, so unlike VErrorAt it ignores errorLimitReached, writes no
    // listing event and lets an ErrException travel on to the caller.
    compiler->VMessage(module, line, MsgError, format, args);
    va_end(args);
}

void ParserBase::VError(int32_t severity, const char* format, va_list args) {
    VErrorAt(CurrentLine(), severity, format, args);
}

void ParserBase::ErrorAt(uint32_t line, int32_t severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VErrorAt(line, severity, format, args);
    va_end(args);
}

void ParserBase::VErrorAt(uint32_t line, int32_t severity, const char* format, va_list args) {
    if (!compiler || errorLimitReached) return;
    try {
        compiler->VMessage(module, line, severity, format, args);
    } catch (ErrException) {
        // The exception ends here instead of unwinding through the parse. The flags record it, and
        // further calls return at the top without a message or an event.
        errorLimitReached = abandoned = true;
        return;
    }
    TraceEvent(EventDiagnostic, nullptr, 0);
}

void ParserBase::TraceEvent(int32_t event, const void* object, uint32_t line) {
    if (!module || !compiler) return;
    // Event 1 keeps a line of 0 as given; for other events 0 is replaced by the current line.
    if (event != 1 && line == 0) line = CurrentLine();
    compiler->Trace(event, object, line);
}

// The parser's position in a module.
uint32_t Module::CurrentLine() const { return parser ? parser->CurrentLine() : 0; }
