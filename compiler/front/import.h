// Importing the declarations of C and C++ headers (the Import directive and the
// "--import=" and "--import-c=" options, through ImportHeaders).
#pragma once

#include <cstdint>

class Compiler;
class DeclReader;
class ExtFileSym;
class Module;
class StringList;

// Bits of the language word of one header's import.
constexpr uint32_t ImportCpp = 0x1;
constexpr uint32_t ImportQuiet = 0x2;

// Imports one header into the module; answers the errors reported. extraDirs: more
// include directories (may be null).
int32_t ImportHeader(Compiler* compiler, Module* module, uint32_t line, const char* header,
                     const StringList* names, uint32_t flags, uint32_t language,
                     const StringList* extraDirs);
// Runs the extractor on the record's header into the declaration file; 0, or 1 when it
// could not be run or failed (reported with the header as named).
int32_t RunHeaderTool(Compiler* compiler, Module* module, uint32_t line, const char* xmlFile,
                      const char* header, bool cplusplus, const StringList* names,
                      ExtFileSym* record);
// Reads a declaration file into the reader's tables and resolves the declarations.
int32_t ReadDeclarationFile(DeclReader& reader, const char* fileName);
