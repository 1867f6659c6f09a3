/*
 * Keeps the source and header files that a native build takes from outside, and writes the
 * makefile and include text for them. Compiler::AddExtFile sorts a path by extension into the
 * object, library or source lists, giving each new source the include path and options the
 * compiler holds at that moment. Each entry then yields its include directories, which the list
 * writers either merge for all files or write file by file. An entry with settings of its own also
 * gets a makefile rule.
 */
#include "compiler/output/extfile.h"

#include <cstdlib>
#include <cstring>

#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"

namespace {

// A copy with "/" separators, as the makefiles want them.
char* ForwardSlashes(const char* text) { return ConvertSlashes(StrDupN(text ? text : ""), 1); }

// The path without its extension.
char* StemOf(const char* path) { return ReplaceExtension(nullptr, path, ""); }

}  // namespace

void WriteIncludeDirOptions(Code* code, const StringList* list) {
    if (!code || !list) return;
    for (int i = 0; i < list->Count(); i++) {
        const char* directory = list->GetAt(i);
        // The quotes go around the option and not just the directory, so "my lib" becomes "-Imy
        // lib" and reaches the compiler as one argument.
        code->Printf(std::strchr(directory, ' ') ? " \"-I%s\"" : " -I%s", directory);
    }
}

// ---- ExtFileSym ----

ExtFileSym::ExtFileSym(const char* filePath, const char* dirs, const char* opts)
    : Symbol(nullptr, false),
      path(ForwardSlashes(filePath)),
      options(opts && *opts ? StrDupN(opts) : nullptr) {
    AddIncludeDirs(dirs);
}

ExtFileSym::~ExtFileSym() {
    std::free(path);
    delete includeDirs;
    std::free(options);
}

// Splits a private copy in place, as each ";" is overwritten with a terminator. "inc; lib;;inc"
// adds "inc" and "lib": blanks are trimmed, the empty part is skipped and the repeat is dropped.
void ExtFileSym::AddIncludeDirs(const char* text) {
    if (!text || !*text) return;
    OwnedStr copy(StrDupN(text));
    char* rest = copy.get();
    while (rest) {
        char* part = rest;
        rest = std::strchr(rest, ';');
        if (rest) *rest++ = '\0';
        part = ConvertSlashes(TrimBoth(part), 1);
        if (!*part) continue;
        // The list is made only for a real directory, so text such as " ; " leaves it null and
        // WriteMakeRule still sees a file without include directories.
        if (!includeDirs) includeDirs = new StringList;
        includeDirs->AddUnique(part);
    }
}

void ExtFileSym::AddIncludeDirList(const StringList* list) {
    for (int i = 0; list && i < list->Count(); i++) AddIncludeDirs(list->GetAt(i));
}

void ExtFileSym::CollectIncludeDirs(StringList* list) const {
    if (!list) return;
    OwnedStr own(DirectoryOf(path));
    // The file's own directory goes in first because the compiler searches -I directories from
    // left to right.
    if (own.get()) list->AddUnique(own.get());
    for (int i = 0; includeDirs && i < includeDirs->Count(); i++)
        list->AddUnique(includeDirs->GetAt(i));
}

void ExtFileSym::WriteIncludeOptions(Code* code) const {
    StringList directories;
    CollectIncludeDirs(&directories);
    WriteIncludeDirOptions(code, &directories);
}

// A file without settings of its own is compiled by the template's pattern rule.
void ExtFileSym::WriteMakeRule(Code* code, const char* flagsName) const {
    if (!code || (!includeDirs && !options)) return;
    OwnedStr stem(StemOf(path));
    // The flags are a target-specific variable, so the include directories and options must follow
    // on this same line. The newline comes only with the second line, which names the
    // prerequisite, and the recipe under it needs its leading tab.
    code->Printf("%s.o : BLD_FLAGS=$(%s)", stem.get(), flagsName);
    WriteIncludeOptions(code);
    if (options) code->Printf(" %s", options);
    code->Printf("\n%s.o : %s\n\t$(build-obj)\n", stem.get(), path);
}

// ---- ExtFileList ----

ExtFileSym* ExtFileList::Add(const char* path, const char* includeDirs, const char* options) {
    auto* entry = new ExtFileSym(path, includeDirs, options);
    // The qualified call is needed because this three-argument Add hides the base one. Duplicates
    // are not looked for here; AddExtFile checks before it calls.
    ObjPtrList::Add(entry);
    return entry;
}

void ExtFileList::WriteAllIncludeOptions(Code* code, const char* prefix, const char* suffix) const {
    if (!code || Count() == 0) return;
    StringList directories;
    // All entries collect into one list, so a directory shared by several files is written once.
    // WriteIncludeOptionsEach repeats it for each file.
    for (int32_t i = 0; i < Count(); i++) Entry(i)->CollectIncludeDirs(&directories);
    code->Append(prefix);
    WriteIncludeDirOptions(code, &directories);
    code->Append(suffix);
}

void ExtFileList::WriteIncludeLines(Code* code) const {
    for (int32_t i = 0; code && i < Count(); i++)
        code->Printf("#include \"%s\"\n", Entry(i)->Path());
}

void ExtFileList::WriteIncludeOptionsEach(Code* code) const {
    for (int32_t i = 0; i < Count(); i++) Entry(i)->WriteIncludeOptions(code);
}

void ExtFileList::WriteMakeRules(Code* code, const char* flagsName) const {
    for (int32_t i = 0; i < Count(); i++) Entry(i)->WriteMakeRule(code, flagsName);
}

void ExtFileList::WriteSourceList(FILE* file, const char* prefix, bool newline) const {
    if (!file) return;
    if (prefix && *prefix) std::fputs(prefix, file);
    // The continuation comes before each path, so the last one has no trailing backslash and the
    // caller may go on with the same line.
    for (int32_t i = 0; i < Count(); i++) std::fprintf(file, " \\\n%s", Entry(i)->Path());
    if (newline) std::fputc('\n', file);
}

void ExtFileList::WriteObjectNames(FILE* file, const char* separator, const char* extension) const {
    for (int32_t i = 0; file && i < Count(); i++) {
        OwnedStr name(ReplaceExtension(nullptr, Entry(i)->Path(), extension));
        std::fprintf(file, "%s%s", separator ? separator : "", name.get());
    }
}

// ---- Compiler ----

// Files a path by its extension (the given one, else the path's own); extensions are
// compared with case and others are ignored. Each file is filed once.
void Compiler::AddExtFile(const char* path, const char* extension) {
    if (!path || !*path) return;
    if (!extension) extension = std::strrchr(path, '.');
    if (!extension || *extension != '.') return;
    // The path is made absolute with "/" separators before filing, since the duplicate checks
    // compare names.
    OwnedStr absolute(MakeAbsolutePath(path));
    ConvertSlashes(absolute.get(), 1);
    const char* file = absolute.get();
    if (std::strcmp(extension, ".o") == 0) {
        objectFiles.AddUnique(file);
        return;
    }
    if (std::strcmp(extension, ".a") == 0) {
        libraries.AddUnique(file);
        return;
    }
    ExtFileList* list = std::strcmp(extension, ".c") == 0 ? &cSources
                        : std::strcmp(extension, ".cpp") == 0 || std::strcmp(extension, ".cxx") == 0
                            ? &cppSources
                        : std::strcmp(extension, ".S") == 0 ? &assemblySources
                                                            : nullptr;
    // A source filed a second time keeps the include path and options of its first filing.
    if (list && !list->ContainsName(file, false)) list->Add(file, IncludePath(), GccOptions());
}
