// The -u lister over a whole TQVM image file: checked, then listed at its addresses.
#include "compiler/output/disasm.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned line;
    DisassembleHexFile(fuzz::ScratchFile(data, size).c_str(), fuzz::NullStream(), nullptr, &line);
    return 0;
}
