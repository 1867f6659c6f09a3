// Operations of the compiler that later parts of the build provide: the front end, the
// data model's constants, the compile phases and the output writers. Until they are
// linked, a module cannot be parsed, so the driver never reaches the compile phases.
// The stand-ins are weak, but a static library links a strong definition only when
// something else pulls its object in: whoever writes one of these operations deletes
// its stand-in here in the same change.
#include "compiler/core/argsource.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"

#define PENDING __attribute__((weak))

// Without a front end no module can be read: say so rather than report a syntax error.
PENDING int32_t Compiler::ParseModule(Module* module, FILE*, int32_t) {
    Error(MsgError, "\"%s\" not compiled: this compiler cannot read source modules yet",
          module->GetFilePath());
    return 1;
}

PENDING void Compiler::DefineModuleConstants(Module*, SourceReader*) {}
PENDING void Compiler::DefineDeviceSymbols(Module*, SourceReader*) {}
PENDING void Compiler::UndefineDeviceSymbols(SourceReader*) {}

PENDING Symbol* Compiler::DefineIntConstant(const char*, uint32_t, int32_t) { return nullptr; }
PENDING Symbol* Compiler::DefineRealConstant(const char*, double, int32_t) { return nullptr; }
PENDING Symbol* Compiler::DefineStrConstant(const char*, const char*) { return nullptr; }
PENDING void Compiler::RemoveConstant(const char*) {}

PENDING int32_t Compiler::CheckOptions(const char*, bool) { return 0; }
PENDING int32_t Compiler::Compile(const char*, const char*, const char*, int32_t, bool) {
    return 0;
}
PENDING int32_t Compiler::WriteOutput(const char*, FILE*, const char*, const char*, bool, bool) {
    return 0;
}
PENDING void Compiler::WriteApiFile(FILE*, const char*, int32_t) {}
PENDING void Compiler::WriteMapFile(FILE*, int32_t) {}
PENDING void Compiler::WriteCallLists(FILE*, bool, bool) {}
PENDING void Compiler::WriteListing(FILE*) {}
PENDING void Compiler::WriteSummary(FILE*, const char*, uint32_t) {}
PENDING void Compiler::AddExtFile(const char* path, const char*) {
    Error(MsgError, "\"%s\" not added: this compiler cannot build native code yet", path);
}

PENDING void SetDefaultClassType(uint32_t) {}
PENDING void ImportHeaders(Compiler* compiler, Module*, uint32_t, const char* header,
                           const char*, int32_t, bool) {
    compiler->Error(MsgError, "\"%s\" not imported: this compiler cannot read headers yet",
                    header);
}

// The parser's position in a module.
PENDING uint32_t Module::CurrentLine() const { return 0; }
