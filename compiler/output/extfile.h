// External files of a native build: C, C++ and assembly sources, object files,
// libraries and headers that the compiler does not generate. Each source or header is
// an ExtFileSym with its own include directories and extra compiler options; the build
// script compiles and links them and the generated sources include the headers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/core/containers.h"
#include "compiler/core/symbol.h"
#include "compiler/core/symtab.h"

class Code;

// Writes " -I<dir>" for each directory, quoted as a whole when it holds a blank.
void WriteIncludeDirOptions(Code* code, const StringList* list);

class ExtFileSym : public Symbol {
public:
    // The path is copied with "/" separators; includeDirs is a ";"-separated list.
    ExtFileSym(const char* path, const char* includeDirs, const char* options);
    ~ExtFileSym() override;

    int32_t Kind() const override { return SymOther; }
    const char* Name() const override { return path; }

    // Adds each directory of a ";"-separated list once.
    void AddIncludeDirs(const char* text);
    void AddIncludeDirList(const StringList* list);
    // The file's own directory, then its include directories, each once.
    void CollectIncludeDirs(StringList* list) const;
    void WriteIncludeOptions(Code* code) const;
    // The makefile rule of a file that has include directories or options of its own.
    void WriteMakeRule(Code* code, const char* flagsName) const;

    const char* Path() const { return path; }
    const StringList* IncludeDirs() const { return includeDirs; }
    const char* Options() const { return options; }

private:
    char* path;
    StringList* includeDirs = nullptr;
    char* options = nullptr;
};

class ExtFileList : public SymList {
public:
    explicit ExtFileList(bool owning) : SymList(owning) {}

    ExtFileSym* Add(const char* path, const char* includeDirs, const char* options);
    ExtFileSym* Entry(int32_t i) const { return static_cast<ExtFileSym*>(At(i)); }
    // Appends a record made elsewhere; the list owns it when it is an owning list.
    void Append(ExtFileSym* entry) { ObjPtrList::Add(entry); }
    bool HoldsPath(const char* path) const { return ContainsName(path, false); }
    // The name of every file that the declaration files of the listed headers named, so
    // that a later import leaves out what an earlier one brought in.
    StringList& FileNames() { return fileNames; }

    // The include options of the directories of all entries, each once, between prefix
    // and suffix; nothing for an empty list.
    void WriteAllIncludeOptions(Code* code, const char* prefix, const char* suffix) const;
    void WriteIncludeLines(Code* code) const;
    void WriteIncludeOptionsEach(Code* code) const;
    void WriteMakeRules(Code* code, const char* flagsName) const;
    // The prefix, then " \\\n" and the path of each entry.
    void WriteSourceList(FILE* file, const char* prefix, bool newline) const;
    // The separator and the path of each entry with its extension replaced.
    void WriteObjectNames(FILE* file, const char* separator, const char* extension) const;

private:
    StringList fileNames;
};
