// The reader of a header's declaration file: the file read into the tables, the types
// resolved, and the declarations made symbols of a module under C++, every macro with them.
#include <string>

#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/declreader.h"
#include "compiler/front/import.h"
#include "compiler/target/devtables.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz::ScratchFile(data, size);
    Compiler compiler(VANDREL_BIN_DIR "/vandrel");
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
    compiler.SetCodeType(3);
    Module* module = compiler.NewModule("fuzz", "fuzz.bas");
    StringList names;
    names.Add("#all-define");
    try {
        DeclReader reader(&compiler, module, ImportPrivate, 1, &module->Headers(), "h.h", "h.h");
        ReadDeclarationFile(reader, path.c_str());
        reader.AddDeclarations(&names, false);
    } catch (ErrException) {}
    return 0;
}
