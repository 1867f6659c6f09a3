// The reader of a chip's device description file: registers, vectors and attributes of
// the ATmega328P taken from the input as its XML file, then looked up as code generation
// looks them up.
#include <filesystem>
#include <string>

#include "compiler/core/compiler.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "compiler/target/processor.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Compiler compiler(VANDREL_BIN_DIR "/vandrel");
    compiler.SetMessageStream(fuzz::NullStream(), nullptr);
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
    Processor* processor = compiler.GetDevice()->processor.get();
    if (!processor || !processor->xmlFileName) return 0;
    // The file where the processor looks for it, in a directory of the input's own.
    const std::string directory = fuzz::ScratchDirectory() + "/xml";
    const std::string name = std::string(processor->includeDir ? processor->includeDir : "") +
                             processor->xmlFileName + ".xml";
    std::filesystem::create_directories(std::filesystem::path(directory + "/" + name).parent_path());
    const std::string written = fuzz::ScratchFile(data, size, ("xml/" + name).c_str());
    processor->ReadDeviceXml(directory.c_str());
    uint32_t vector = 0;
    processor->FindVector("INT0", vector);
    processor->FindVector("TIMER1_OVF", vector);
    return 0;
}
