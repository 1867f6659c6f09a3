/*
 * Stores diagnostics as entries and prints them later, and builds, throws and prints the
 * compiler's internal errors. AddForSource and AddForFile both go through Add, which formats the
 * text, drops repeats by key and throws once the limit is reached. Print sorts on request, then
 * picks the entries of one module and skips those that their next neighbour makes redundant.
 * Adding or receiving entries clears the sorted flag, so the next Sort does its work again.
 * InternalError objects stand apart from the list: ThrowInternal creates them and
 * PrintInternalError writes them out.
 */
#include "compiler/core/errlist.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "compiler/core/module.h"

namespace {

const char* const DefaultLocationFormat = "%f:%l:";

// Longest stored text of a formatted message (the "%s" form is kept whole).
const size_t MessageBufferSize = 1000;

// Entries without a module sort as number 0.
int32_t ModuleNumberOf(const Module* module) { return module ? module->Number() : 0; }

// The module's own path wins over the file name. Null means neither is known, and PrintLocation
// then prints nothing at all.
const char* PathOf(const Module* module, const char* fileName) {
    if (module && module->GetFilePath() && *module->GetFilePath()) return module->GetFilePath();
    return fileName && *fileName ? fileName : nullptr;
}

// The "%s" in the warning prefix is a marker that PrintEntryText looks for, not a format handed to
// printf; it is where the warning number goes.
const char* PrefixOfKind(int32_t kind) {
    switch (kind) {
    case MsgSyntax:
    case MsgError: return "Error: ";
    case MsgWarning: return "Warning%s: ";
    case MsgInternal: return "Internal Error: ";
    case MsgNotice: return "Notice: ";
    default: return "";
    }
}

// What makes two messages one: their module or file, line, kind and text.
std::string HeldKey(const Module* module, const char* fileName, uint32_t line, int32_t kind,
                    const std::string& text) {
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(module));
    key += '\0';
    key += fileName ? fileName : "";
    key += '\0';
    key += std::to_string(line) + ' ' + std::to_string(kind);
    key += '\0';
    return key + text;
}

bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

}  // namespace

bool MsgKindIsError(int32_t kind) {
    return kind == MsgSyntax || kind == MsgError || kind == MsgInternal;
}

ErrList::ErrList() = default;

ErrList::~ErrList() { Release(); }

// Deletes the entries, so pointers obtained from TextOf end here. The limit and the location
// format stay as they were set.
void ErrList::Release() {
    for (Entry* e : entries) delete e;
    entries.clear();
    held.clear();
    count = 0;
    sorted = false;
}

int32_t ErrList::Add(Module* module, const char* fileName, uint32_t line, int32_t kind,
                     const char* format, va_list args) {
    // Only the pointer to the file name is kept, so that string must outlive the entry. The count
    // so far becomes the sequence number, which records the order of arrival.
    auto* e = new Entry{module, fileName, line, kind, count, {}};
    // A bare "%s" takes its argument directly and so escapes the buffer's length limit; a null
    // argument becomes an empty text.
    if (format && std::strcmp(format, "%s") == 0) {
        const char* text = va_arg(args, const char*);
        e->text = text ? text : "";
    } else if (format) {
        char buffer[MessageBufferSize];
        // Longer results are cut to 999 characters and the terminator.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        e->text = buffer;
    }
    // A message the list already holds prints once; stored again (a pass that looks at a
    // statement twice) it would only count towards the limit.
    if (!held.insert(HeldKey(module, fileName, line, kind, e->text)).second) {
        delete e;
        return count;
    }
    entries.push_back(e);
    count++;
    sorted = false;
    // The entry is stored before the throw, so the message that reaches the limit can still be
    // printed. Every kind counts, warnings and notices too: with a limit of 100, the 100th
    // distinct message throws.
    if (count >= limit) throw ErrLimitReached;
    return count;
}

int32_t ErrList::AddForSource(Module* module, uint32_t line, int32_t kind, const char* format,
                              va_list args) {
    return Add(module, nullptr, line, kind, format, args);
}

int32_t ErrList::AddForFile(const char* fileName, uint32_t line, int32_t kind, const char* format,
                            va_list args) {
    return Add(nullptr, fileName, line, kind, format, args);
}

// Null brings the default back. An empty text is a format of its own, which leaves only the space
// that PrintLocation adds at the end.
void ErrList::SetLocationFormat(const char* text) {
    hasLocationFormat = text != nullptr;
    locationFormat = text ? text : "";
}

const char* ErrList::LocationFormat() const {
    return hasLocationFormat ? locationFormat.c_str() : DefaultLocationFormat;
}

void ErrList::Sort() {
    if (sorted) return;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) {
        int32_t ma = ModuleNumberOf(a->module), mb = ModuleNumberOf(b->module);
        if (ma != mb) return ma < mb;
        int c = std::strcmp(a->fileName ? a->fileName : "", b->fileName ? b->fileName : "");
        if (c != 0) return c < 0;
        if (a->line != b->line) return a->line < b->line;
        // The sequence number settles ties, so messages on one line keep the order in which they
        // arose.
        return a->sequence < b->sequence;
    });
    sorted = true;
}

// Messages of option files belong with the messages that have no module.
bool ErrList::InGroup(const Entry& e, Module* module) const {
    Module* own = e.module && e.module->IsNotListed() ? nullptr : e.module;
    return own == module;
}

// A repeated message, or a syntax error followed by another message on its line, is
// left out. Only entries of the same module (or file) are compared.
bool ErrList::Suppressed(int32_t i) const {
    if (i + 1 >= count) return false;
    const Entry& e = *entries[i];
    const Entry& next = *entries[i + 1];
    if (next.module != e.module || !SameText(next.fileName, e.fileName)) return false;
    if (next.line != e.line) return false;
    // The kind of the following message does not matter here: a syntax error followed by a warning
    // on the same line leaves just the warning.
    if (e.kind == MsgSyntax) return true;
    return next.kind == e.kind && next.text == e.text;
}

void ErrList::PrintLocation(FILE* stream, const Entry& e) const {
    const char* path = PathOf(e.module, e.fileName);
    if (!path) return;
    for (const char* f = LocationFormat(); *f; f++) {
        if (*f != '%' || !f[1]) {
            std::fputc(*f, stream);
            continue;
        }
        f++;
        if (*f == 'f')
            std::fputs(path, stream);
        else if (*f == 'l')
            std::fprintf(stream, "%u", e.line);
        else if (*f == '%')
            std::fputc('%', stream);
        else {
            std::fputc('%', stream);
            std::fputc(*f, stream);
        }
    }
    std::fputc(' ', stream);
}

void ErrList::PrintEntry(FILE* stream, const Entry& e) const {
    PrintLocation(stream, e);
    PrintEntryText(stream, e);
}

void ErrList::PrintText(FILE* stream, int32_t i, const char* lead) const {
    if (i < 0 || i >= count) return;
    std::fputs(lead, stream);
    PrintEntryText(stream, *entries[i]);
}

void ErrList::MoveTo(ErrList& other) {
    for (Entry* e : entries) {
        // Entries are renumbered to follow those already in the other list, which becomes their
        // owner. Neither its limit nor its held keys are consulted or updated.
        e->sequence = other.count++;
        other.entries.push_back(e);
    }
    other.sorted = false;
    entries.clear();
    // With the keys gone, a message moved away earlier can be stored here again.
    held.clear();
    count = 0;
    sorted = false;
}

void ErrList::PrintEntryText(FILE* stream, const Entry& e) const {
    // A syntax error prints this fixed wording, whatever text was stored with it.
    const char* text = e.kind == MsgSyntax ? "syntax error" : e.text.c_str();
    const char* prefix = PrefixOfKind(e.kind);
    const char* slot = std::strstr(prefix, "%s");
    if (!slot) {
        std::fprintf(stream, "%s%s\n", prefix, text);
        return;
    }
    // A warning text "n|message" carries its warning number before the bar.
    const char* bar = std::strchr(text, '|');
    // Writes the part before the marker, then the number in brackets if there is one, then the
    // rest: "12|unused" becomes "Warning(12): unused", and plain "unused" becomes "Warning:
    // unused".
    std::fwrite(prefix, 1, slot - prefix, stream);
    if (bar) {
        std::fprintf(stream, "(%.*s)", static_cast<int>(bar - text), text);
        text = bar + 1;
    }
    std::fprintf(stream, "%s%s\n", slot + 2, text);
}

// Answers the number of errors printed by this call; suppressed entries and those of other modules
// are not counted.
uint32_t ErrList::Print(FILE* stream, bool sortFirst, Module* module) {
    if (!stream || count == 0) return 0;
    if (sortFirst) Sort();
    uint32_t errors = 0;
    for (int32_t i = 0; i < count; i++) {
        const Entry& e = *entries[i];
        if (!InGroup(e, module) || Suppressed(i)) continue;
        PrintEntry(stream, e);
        if (MsgKindIsError(e.kind)) errors++;
    }
    return errors;
}

uint32_t ErrList::LineOf(int32_t i) const { return i >= 0 && i < count ? entries[i]->line : 0; }

const char* ErrList::TextOf(int32_t i) const {
    return i >= 0 && i < count ? entries[i]->text.c_str() : nullptr;
}

int32_t ErrList::KindOf(int32_t i) const {
    return i >= 0 && i < count ? entries[i]->kind : MsgNone;
}

Module* ErrList::ModuleOf(int32_t i) const {
    return i >= 0 && i < count ? entries[i]->module : nullptr;
}

// Compares the module pointer exactly, so null finds entries stored without a module. Passing the
// last result plus 1 as from continues the search.
int32_t ErrList::FindSource(Module* module, int32_t from) const {
    for (int32_t i = std::max(from, 0); i < count; i++)
        if (entries[i]->module == module) return i;
    return -1;
}

const char* ErrList::KindPrefix(int32_t i) const { return PrefixOfKind(KindOf(i)); }

InternalError::InternalError(uint32_t sourceLine, const char* sourceFile, const char* revision,
                             const char* message, uint32_t moduleLine, Module* module)
    : sourceFile(sourceFile), revision(revision), sourceLine(sourceLine), message(message) {
    const char* path = module ? module->GetFilePath() : nullptr;
    if (path && *path) {
        // The first call only measures the length, so that the buffer fits the text and its
        // terminator.
        int n = std::snprintf(nullptr, 0, "%s, \"%s\" line %lu", message ? message : "", path,
                              static_cast<unsigned long>(moduleLine));
        char* text = new char[n + 1];
        std::snprintf(text, n + 1, "%s, \"%s\" line %lu", message ? message : "", path,
                      static_cast<unsigned long>(moduleLine));
        this->message = text;
        ownsMessage = true;
    }
}

InternalError::~InternalError() { Free(); }

void InternalError::SetMessage(const char* text, bool copy) {
    // The old message is freed before the new text is read, so text must not point into a message
    // this error owns.
    if (ownsMessage) delete[] message;
    ownsMessage = copy && text;
    if (ownsMessage) {
        char* own = new char[std::strlen(text) + 1];
        std::strcpy(own, text);
        message = own;
    } else {
        message = text;
    }
}

void InternalError::Free() {
    if (ownsSourceFile) delete[] sourceFile;
    if (ownsRevision) delete[] revision;
    if (ownsMessage) delete[] message;
    // Clearing the pointers and flags lets the destructor call Free again after an explicit call.
    sourceFile = revision = message = nullptr;
    ownsSourceFile = ownsRevision = ownsMessage = false;
}

void PrintInternalError(FILE* stream, const InternalError* error) {
    if (!error || !stream) return;
    const char* message = error->Message();
    const char* file = error->SourceFile();
    if (!file) {
        if (message)
            std::fprintf(stream, "Internal error: %s\n", message);
        else
            std::fprintf(stream, "Internal error\n");
        return;
    }
    // Keeps what follows the last slash of either kind, so "core/a.cpp" prints as "a.cpp".
    const char* base = file;
    for (const char* p = file; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    std::fprintf(stream, "Internal error: %s(%lu)", base,
                 static_cast<unsigned long>(error->SourceLine()));
    const char* rev = error->Revision();
    size_t n = rev ? std::strlen(rev) : 0;
    // Strips the keyword wrapping: "$Rev: 2412 $" prints as "2412". Any other non-empty revision
    // is printed unchanged.
    if (n > 6 && std::strncmp(rev, "$Rev: ", 6) == 0 && rev[n - 1] == '$') {
        std::string number(rev + 6, rev + n - 1);
        while (!number.empty() && number.back() == ' ') number.pop_back();
        std::fprintf(stream, ", Rev %s", number.c_str());
    } else if (rev && *rev) {
        std::fprintf(stream, ", Rev %s", rev);
    }
    if (message) std::fprintf(stream, ": %s", message);
    std::fputc('\n', stream);
}

void ThrowInternal(const char* message, uint32_t moduleLine, Module* module,
                   std::source_location where) {
    auto* error = new InternalError(where.line(), where.file_name(), CompilerRevision, message,
                                    moduleLine, module);
    // The caller's text may be one it formatted for the occasion: the error keeps a copy.
    if (message && error->Message() == message) error->SetMessage(message, true);
    throw error;
}
