// The -u lister over a whole TQVM image file: checked by the image reader, then listed.
#include <string>

#include "compiler/output/disasm.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fault;
    DisassembleHexFile(fuzz::ScratchFile(data, size).c_str(), fuzz::NullStream(), nullptr, &fault);
    return 0;
}
