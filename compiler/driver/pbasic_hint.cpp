// The hint for a PBasic program compiled in the Vandrel or BasicX mode: the language is
// chosen by --language=pbasic alone, and without it such a module gives a screen of
// grammar errors that never name the cause.
#include "compiler/driver/pbasic_hint.h"

#include <cctype>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/runsettings.h"

namespace {

// Only the head of a module is read: PBasic programs declare their pins, constants and
// variables first, and a stamp directive stands among the first comment lines.
constexpr int CodeLinesRead = 5;

// Words that start a PBasic statement and can start no line of a Vandrel or BasicX module
// outside a procedure.
constexpr std::string_view CommandWords[] = {"DEBUG",  "HIGH",   "LOW",   "TOGGLE",  "PAUSE",
                                             "GOSUB",  "SEROUT", "SERIN", "FREQOUT", "PULSOUT",
                                             "PULSIN", "OUTPUT", "INPUT", "READ",    "WRITE"};
// The second word of a PBasic declaration: "Led PIN 3", "times VAR Byte".
constexpr std::string_view DeclarationWords[] = {"VAR", "CON", "PIN", "DATA"};

// The text from its first character that is no blank or tab.
std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// The word at the start of the text (letters, digits, '_'), and the text behind it.
std::string_view TakeWord(std::string_view& text) {
    size_t n = 0;
    while (n < text.size() && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_'))
        n++;
    std::string_view word = text.substr(0, n);
    text.remove_prefix(n);
    return word;
}

// What follows a word ends it as a word of its own: the end of the line or a blank.
bool AtWordEnd(std::string_view rest) {
    return rest.empty() || rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r';
}

// The text starts with the prefix, ignoring case.
bool StartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           CompareNoCaseN(text.data(), prefix.data(), static_cast<int>(prefix.size())) == 0;
}

// The word is one of the words, ignoring case.
bool IsOneOf(std::string_view word, std::span<const std::string_view> words) {
    for (std::string_view w : words)
        if (NameEqualsN(word.data(), static_cast<int>(word.size()), w.data(),
                        static_cast<int>(w.size())))
            return true;
    return false;
}

// A comment whose text is a stamp directive: ' {$STAMP BS2} or ' {$PBASIC 2.5}.
bool IsStampDirective(std::string_view comment) {
    comment = SkipBlanks(comment);
    return StartsNoCase(comment, "{$STAMP") || StartsNoCase(comment, "{$PBASIC");
}

// A code line only PBasic reads: a declaration or a PBasic command.
bool IsPBasicCode(std::string_view line) {
    std::string_view first = TakeWord(line);
    if (first.empty() || !AtWordEnd(line)) return false;
    if (IsOneOf(first, CommandWords)) return true;
    line = SkipBlanks(line);
    std::string_view second = TakeWord(line);
    return IsOneOf(second, DeclarationWords) && AtWordEnd(line);
}

// The line of the first sign of PBasic in the head of the file, 0 when there is none.
uint32_t PBasicEvidenceLine(const char* path) {
    std::ifstream file(path ? path : "", std::ios::binary);
    std::string text;
    uint32_t number = 0;
    int codeLines = 0;
    while (codeLines < CodeLinesRead && std::getline(file, text)) {
        number++;
        std::string_view line = SkipBlanks(text);
        if (line.empty() || line.front() == '\r') continue;
        if (line.front() == '\'') {
            if (IsStampDirective(line.substr(1))) return number;
            continue;
        }
        codeLines++;
        if (IsPBasicCode(line)) return number;
    }
    return 0;
}

}  // namespace

void NotePBasicLookalikes(RunSettings& s) {
    Compiler* compiler = s.compiler;
    bool noted = false;
    for (Module* m = compiler->FirstModule(); m; m = m->NextModule()) {
        if (m->LanguageMode() == LangPBasic) continue;
        if (uint32_t line = PBasicEvidenceLine(m->GetFilePath())) {
            compiler->Message(m, line, MsgNotice,
                              "this looks like a PBasic program; compile it with "
                              "--language=pbasic");
            noted = true;
        }
    }
    if (noted) compiler->PrintMessages(s.Messages(), s.errorFormat);
}
