// Option values as a project file or, for a native target, the target configuration
// file holds them: code and RAM limits, definitions, device parameters and the other
// options that take a value. Lines of options that name files or write them are left
// out, so that the run reads and writes nothing but its input. The first byte chooses
// the project file or the target configuration file.
#include <cstring>

#include "compiler/driver/argsource.h"
#include "compiler/driver/runsettings.h"
#include "compiler/target/devtables.h"
#include "fuzz/compile_run.h"

namespace {

// The options a line may start with.
const char* const ValueOptions[] = {
    "--code-limit=", "-D", "--device-parameter=", "--target-device=", "--heap-size=",
    "--ram-size=", "--ram-start=", "--string-size=", "--main-task-stack-size=",
    "--error-limit=", "--error-format=", "--optimize=", "--warn=", "--warning=", "--language=",
    "--console-speed=", "--code-type=", "--class-type=", "--strict=", "--alloc-str=",
    "--array-base=", "--auto-temp=", "--entry=", "--name-style=",
};

bool Accepted(const std::string& line) {
    for (const char* option : ValueOptions)
        if (line.compare(0, std::strlen(option), option) == 0) return true;
    return false;
}

// The input's lines that name a value option.
std::string ValueLines(const uint8_t* data, size_t size) {
    std::string kept, line;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != '\n') {
            line += static_cast<char>(data[i]);
            continue;
        }
        if (Accepted(line)) kept += line + "\n";
        line.clear();
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text = ValueLines(data + 1, size - 1);
    const bool targetConfig = data[0] & 1;
    const std::string path = fuzz::ScratchFile(reinterpret_cast<const uint8_t*>(text.data()),
                                               text.size(), targetConfig ? "fuzz.cfg" : "fuzz.prj");
    Compiler compiler(fuzz::ProgramPath().c_str());
    compiler.SetMessageStream(fuzz::NullStream(), nullptr);
    compiler.SetTargetDevice(targetConfig ? LookupDeviceName("ATmega328P") : 1, nullptr, nullptr);
    RunSettings settings;
    settings.compiler = &compiler;
    settings.errorFile = fopen("/dev/null", "w");
    ArgSource source(0, nullptr, &settings, settings.errorFile);
    fuzz::Guarded([&] {
        if (targetConfig)
            source.ReadResponseFile(path.c_str(), true);
        else
            source.ReadProjectFile(path.c_str(), true);
    });
    return 0;
}
