// Argument sources: reading the command line and option files, filing source names,
// and the messages with their chain of origins.
#include "compiler/driver/argsource.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>

#include "common/util/dtype.h"
#include "common/util/files.h"
#include "common/util/numbers.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/runsettings.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/model/constant.h"
#include "compiler/output/disasm.h"

namespace {

// Option files that name each other deeper than this are refused: a configuration file
// that names a project file would otherwise read itself without end.
constexpr int MaxSourceDepth = 16;

// The part of name after the first '.' following its last '/'.
const char* ExtensionAfterLastSlash(const char* name, bool lastDot) {
    const char* slash = strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    return lastDot ? strrchr(base, '.') : strchr(base, '.');
}

bool IsNativeSourceExtension(const char* extension) {
    static const char* const names[] = {".cpp", ".cxx", ".c", ".S"};
    for (const char* name : names)
        if (extension && strcmp(extension, name) == 0) return true;
    return false;
}

bool IsNativeFileExtension(const char* extension) {
    return IsNativeSourceExtension(extension) ||
           (extension && (strcmp(extension, ".a") == 0 || strcmp(extension, ".o") == 0));
}

struct PatternWalk {
    ArgSource* source;
    Compiler* compiler;
    int found;
};

// Each file a pattern matches: a module, a native source file on a native target, or
// nothing.
bool FileMatched(const char* path, int, void* data) {
    auto* walk = static_cast<PatternWalk*>(data);
    const char* extension = ExtensionAfterLastSlash(path, false);
    if (extension && CompareNoCase(extension, ".bas") == 0) {
        walk->source->AddModuleSafely(path);
    } else if (IsCCodeType(walk->compiler->GetCodeType()) && IsNativeSourceExtension(extension)) {
        OwnedStr absolute(MakeAbsolutePath(path));
        walk->compiler->AddExtFile(absolute.get(), extension);
    }
    ++walk->found;
    return true;
}

struct ModuleWalk {
    Compiler* compiler;
    int failures;
};

bool ModuleMatched(const char* path, int, void* data) {
    auto* walk = static_cast<ModuleWalk*>(data);
    walk->failures += walk->compiler->AddModule(path, nullptr, 1);
    return true;
}

// The first line asks for conditional lines.
bool IsConditionalMarker(std::string& line) {
    const char* text = TrimLine(line.data());
    return strcmp(text, "#!allow-conditionals") == 0 || strcmp(text, "--allow-conditionals") == 0;
}

}  // namespace

ArgSource::ArgSource(int count, char** vector, RunSettings* runSettings, FILE* messageStream)
    : argc(count),
      argv(vector),
      messages(messageStream),
      settings(runSettings),
      fromCommandLine(vector != nullptr),
      compiler(runSettings ? runSettings->compiler : nullptr) {}

ArgSource::ArgSource(const char* path, FILE* file, ArgSource* parentSource)
    : stream(file),
      fileName(path),
      messages(parentSource->messages),
      settings(parentSource->settings),
      parent(parentSource),
      compiler(parentSource->compiler) {
    OwnedStr absolute(MakeAbsolutePath(path));
    directory = DirectoryOf(absolute.get());
    if (!file) pathCopy = StrDupN(path);
}

ArgSource::~ArgSource() {
    parser.reset();
    reader.reset();
    for (Module* module : pseudoModules) delete module;
    std::free(directory);
    std::free(pathCopy);
}

int ArgSource::Depth() const {
    int depth = 0;
    for (const ArgSource* s = parent; s; s = s->parent) ++depth;
    return depth;
}

bool ArgSource::InResponseFile() const {
    for (const ArgSource* s = this; s; s = s->parent)
        if (s->responseFile) return true;
    return false;
}

bool ArgSource::InProjectFile() const {
    for (const ArgSource* s = this; s; s = s->parent)
        if (s->projectFile) return true;
    return false;
}

int ArgSource::Process() {
    if (argc > 0 || fromCommandLine) return ProcessCommandLine();
    if (pathCopy) return AddSourceFile(pathCopy, false);
    return ProcessFile();
}

int ArgSource::ProcessCommandLine() {
    for (int i = 1; i < argc; ++i) {
        int result = ParseOption(argv[i]);
        if (result != 0) return result;
    }
    return 0;
}

int ArgSource::ProcessFile() {
    if (projectFile && !settings->projectName) settings->projectName = StrDupN(fileName);
    // Conditional lines ("#if" and the like) are read by the front end's source reader;
    // without it they are comments like every other line that starts with '#'. The file
    // is read again from its start; a stream that cannot go back keeps its first line.
    std::string line;
    bool pending = ReadLine(line);
    const bool conditional = settings->allowConditionals || (pending && IsConditionalMarker(line));
    if (fseek(stream, 0, SEEK_SET) == 0) {
        lineNumber = 0;
        pending = false;
    }
    int result = 0;
    if (pending) {
        int stop = ProcessLine(line, result);
        if (stop) return stop;
    }
    if (conditional) return ProcessConditionalFile(result);
    while (ReadLine(line)) {
        int stop = ProcessLine(line, result);
        if (stop) return stop;
    }
    return result;
}

// Reads one whole line, however long, without its line end.
bool ArgSource::ReadLine(std::string& line) {
    line.clear();
    int c;
    while ((c = getc(stream)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF && line.empty()) return false;
    ++lineNumber;
    return true;
}

// The pseudo module that carries the file's messages; the command line's source keeps
// it until the run ends.
Module* ArgSource::PseudoModule() {
    if (pseudoModule) return pseudoModule;
    pseudoModule = new Module(compiler, "@args", fileName, 0);
    pseudoModule->SetNotListed(true);
    pseudoModule->SetLanguage(compiler->LanguageMode());
    ArgSource* root = this;
    while (root->parent) root = root->parent;
    root->pseudoModules.push_back(pseudoModule);
    return pseudoModule;
}

// Each active line reaches the option parser whole; directives and the lines of
// inactive regions are consumed by the parser's token stream.
int ArgSource::ProcessConditionalFile(int result) {
    Module* module = PseudoModule();
    reader = std::make_unique<SourceReader>();
    reader->Open(fileName, stream, ReaderPlain);
    reader->SetQuiet(true);
    reader->SetLanguage(module->LanguageMode());
    parser = std::make_unique<Parser>(compiler, module, false);
    parser->AttachSource(reader.get(), ReaderPlain);
    compiler->DefineModuleConstants(module, reader.get());
    int stop = 0;
    for (int32_t token; !stop && (token = parser->NextToken(nullptr)) != TokEnd;) {
        if (token == TokEofMark) continue;
        lineNumber = static_cast<uint32_t>(reader->LineNumber());
        std::string line(reader->Line(), reader->Length());
        reader->DiscardLine(false);
        parser->lastToken = TokEol;
        stop = ProcessLine(line, result);
    }
    parser.reset();
    reader.reset();
    return stop ? stop : result;
}

// An option (a refusal ends the file), a comment, or a file name (its result is kept).
// A NUL byte would cut the line short unseen: it ends the file.
int ArgSource::ProcessLine(std::string& text, int& result) {
    if (text.find('\0') != std::string::npos)
        return Fail("Error: line %lu of file \"%s\" holds a NUL byte\n",
                    static_cast<unsigned long>(lineNumber), fileName);
    char* line = TrimLine(text.data());
    if (!*line || *line == '#' || *line == '\'') return 0;
    if (*line == '-') return ParseOption(line);
    result = AddSourceFile(line, projectFile != 0);
    return 0;
}

int ArgSource::ReadResponseFile(const char* path, bool report) {
    if (!path || !*path) {
        if (report) Error(messages, "Error: missing response file name\n");
        return -1;
    }
    return ReadNested(path, report, false);
}

int ArgSource::ReadProjectFile(const char* path, bool report) {
    if (!path || !*path) {
        if (report) Error(messages, "Error: missing project file name\n");
        return -1;
    }
    const char* extension = ExtensionOf(FileNameOf(path));
    if (extension && CompareNoCase(extension, "bas") == 0) {
        ArgSource module(path, nullptr, this);
        return module.Process();
    }
    ReadResponseFile("vandrel.cfg", false);
    return ReadNested(path, report, true);
}

int ArgSource::ReadNested(const char* path, bool report, bool project) {
    if (!settings || !compiler) return -1;
    if (Depth() >= MaxSourceDepth) {
        Error(messages, "Error: option files nested too deeply - \"%s\"\n", path);
        return -1;
    }
    bool notRegular = false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenRegularFile(path, "r", &notRegular), fclose);
    if (!file) {
        if (notRegular)
            Error(messages, "Error: \"%s\" is not a regular file.\n", path);
        else if (report)
            Error(messages, "Error: can't open file \"%s\" for reading\n", path);
        return -1;
    }
    ArgSource nested(path, file.get(), this);
    nested.responseFile = !project;
    nested.projectFile = project;
    return nested.Process();
}

int ArgSource::AddSourceFile(const char* name, bool relative) {
    if (!name || !*name) {
        Error(messages, "Error: missing source file name\n");
        return -1;
    }
    if (!settings || !compiler) return -1;
    OwnedStr copy(relative && fileName ? RelativeToFile(fileName, name) : StrDupN(name));
    ConvertSlashes(copy.get(), 1);
    size_t length = strlen(copy.get());
    int flags = WalkFiles;
    std::string pattern = copy.get();
    if (copy.get()[length - 1] == '@' && (length == 1 || copy.get()[length - 2] == '/')) {
        pattern.replace(length - 1, 1, "*.*");
        flags |= WalkRecurse;
    } else if (!strchr(copy.get(), '*')) {
        const char* extension = ExtensionAfterLastSlash(copy.get(), true);
        if (!IsNativeFileExtension(extension)) {
            const int result = AddModule(name);
            if (result > 0) settings->optionErrors++;
            return result < 0 ? -1 : 0;
        }
        OwnedStr absolute(MakeAbsolutePath(name));
        compiler->AddExtFile(absolute.get(), extension);
        return 0;
    }
    PatternWalk walk{this, compiler, 0};
    WalkDir(pattern.c_str(), flags, FileMatched, &walk);
    if (walk.found) return 0;
    Error(messages, "Error: \"%s\" not found\n", name);
    return -1;
}

// A module that is not there fails the run: -1 after the message.
int ArgSource::AddModule(const char* name) {
    // A name that is there as written is that entry: the walk would skip a name starting
    // with '.'. A backslash is a directory separator to the compiler, so a name that holds
    // one only as a character is refused rather than read under a path it cannot write.
    bool directory = false;
    if (!strpbrk(name, "*?") && ExistsAsWritten(name, &directory)) {
        OwnedStr converted(ConvertSlashes(StrDupN(name), 1));
        FILE* messages = settings->Messages();
        if (directory) {
            fprintf(messages, "Error: \"%s\" is not a regular file.\n", name);
            return 1;
        }
        if (strcmp(converted.get(), name) == 0) return compiler->AddModule(name, nullptr, 1);
        if (!ExistsAsWritten(converted.get(), nullptr)) {
            fprintf(messages,
                    "Error: \"%s\": a backslash in a file name is read as a directory "
                    "separator\n",
                    name);
            return 1;
        }
    }
    ModuleWalk walk{compiler, 0};
    if (WalkDir(name, WalkFiles, ModuleMatched, &walk) == 0) {
        fprintf(settings->Messages(), "Error: \"%s\" not found\n", name);
        return -1;
    }
    return walk.failures;
}

int ArgSource::AddModuleSafely(const char* name) {
    try {
        if (AddModule(name) != 0) settings->optionErrors++;
    } catch (InternalError* error) {
        PrintInternalError(messages ? messages : stderr, error);
        if (settings->Messages() != (messages ? messages : stderr))
            PrintInternalError(settings->Messages(), error);
        delete error;
        settings->optionErrors++;
        return -1;
    }
    return 0;
}

// One line per source from this one up to the command line.
int ArgSource::PrintChain(FILE* out) const {
    int printed = 0;
    int indent = 2;
    for (const ArgSource* s = this; s; s = s->parent, indent += 2) {
        const char* verb = s == this ? "appeared on " : "invoked from ";
        if (s->fromCommandLine)
            printed += fprintf(out, "%*s%scommand line\n", indent, "", verb);
        else
            printed += fprintf(out, "%*s%sline %lu of file \"%s\"\n", indent, "", verb,
                               static_cast<unsigned long>(s->lineNumber), s->fileName);
    }
    return printed;
}

int ArgSource::Error(FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int printed = VError(out, format, args);
    va_end(args);
    return printed;
}

int ArgSource::Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VError(messages, format, args);
    va_end(args);
    return -1;
}

int ArgSource::VError(FILE* out, const char* format, va_list args) {
    if (!out) out = stderr;
    if (settings) settings->optionErrors++;
    int printed = vfprintf(out, format, args);
    if (!fromCommandLine) printed += PrintChain(out);
    return printed;
}

// ---- Symbol definitions (-D, -U) ----

int ArgSource::ShareWithReader(Symbol* symbol) {
    if (reader && symbol) {
        auto* copy = new Constant(*static_cast<Constant*>(symbol));
        copy->SetBlock(pseudoModule);
        reader->DefineSymbol(copy);
    }
    return 0;
}

int ArgSource::DefineNumber(const char* name, uint32_t value) {
    return ShareWithReader(compiler->DefineIntConstant(name, value, DtypeULong));
}

int ArgSource::DefineReal(const char* name, double value) {
    return ShareWithReader(compiler->DefineRealConstant(name, value, DtypeSng));
}

int ArgSource::DefineString(const char* name, const char* text) {
    return ShareWithReader(compiler->DefineStrConstant(name, text));
}

int ArgSource::Undefine(const char* name) {
    compiler->RemoveConstant(name);
    if (reader) reader->UndefineSymbol(name);
    return 0;
}

// The kind of a -D value follows its text: quoted string, hexadecimal, decimal or real
// number; a text that is no number is a string.
int ArgSource::DefineSymbol(const char* name, const char* valueText, const char* option) {
    if (*valueText == '"' || *valueText == '\'') {
        int length;
        const char* text = Unquote(valueText, length);
        if (!text) return Fail("Error: missing closing quote - \"%s\"\n", option);
        return DefineString(name, std::string(text, length).c_str());
    }
    const char* cursor = valueText;
    uint32_t value;
    bool overflow;
    if (strncmp(cursor, "&H", 2) == 0 || strncmp(cursor, "&h", 2) == 0 ||
        strncmp(cursor, "0x", 2) == 0) {
        cursor += 2;
        if (!ParseDigits(cursor, value, 16, nullptr, &overflow) || *cursor)
            return Fail("Error: badly formed hexadecimal value - \"%s\"\n", option);
        if (overflow) return Fail("Error: symbol value out of range - \"%s\"\n", option);
        return DefineNumber(name, value);
    }
    bool negative = cursor[0] == '-' && isdigit(static_cast<unsigned char>(cursor[1]));
    if (negative) ++cursor;
    if (!isdigit(static_cast<unsigned char>(*cursor))) return DefineString(name, valueText);
    if (strpbrk(cursor, "eE.+-")) {
        double real;
        const char* end = cursor;
        if (!::ParseNumber(end, real) || *end)
            return Fail("Error: badly formed floating point value - \"%s\"\n", option);
        return DefineReal(name, negative ? -real : real);
    }
    if (!ParseDigits(cursor, value, 10, nullptr, &overflow) || *cursor)
        return Fail("Error: badly formed decimal value - \"%s\"\n", option);
    // A negative number must fit as a signed 32-bit value, a positive one as unsigned.
    if (overflow || (negative && value > 0x80000000u))
        return Fail("Error: symbol value out of range - \"%s\"\n", option);
    return DefineNumber(name, negative ? 0u - value : value);
}

// -u: lists the code of a TQVM image on standard output and ends the run.
int ArgSource::ParseDisassemble(const char* path) {
    if (!*path) {
        Error(messages, "Error: missing filename for -u option\n");
        throw RunExit{1};
    }
    std::string fault;
    switch (DisassembleHexFile(path, stdout, nullptr, &fault)) {
    case 0: throw RunExit{0};
    case -1:
        Error(messages, "Error: cannot open file \"%s\" for reading\n", path);
        throw RunExit{1};
    default:
        Error(messages, "Error: file \"%s\" does not appear to be properly formatted (%s)\n",
              path, fault.c_str());
        throw RunExit{1};
    }
}
