// The whole front end on a module, as a compile run takes it: the module parsed with
// its directives, the checks of the options and, for TQVM code, the compile phases in
// memory. Nothing is written and no tool is started: the compiler's program directory
// holds the device description files and nothing else, so an Import finds no extractor
// to run. The first byte chooses Vandrel or BasicX.
#include "fuzz/compile_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string module = fuzz::ScratchFile(data + 1, size - 1, "fuzz.bas");
    // The compiler as the program sets it up: TQVM code for the first device.
    Compiler compiler(fuzz::ProgramPath().c_str());
    compiler.SetMessageStream(fuzz::NullStream(), nullptr);
    compiler.SetCodeType(0);
    compiler.SetTargetDevice(1, nullptr, nullptr);
    compiler.SetLanguageMode((data[0] & 1) ? LangBasicX : LangVandrel);
    fuzz::Guarded([&] {
        compiler.AddModule(module.c_str(), nullptr, 1);
        if (fuzz::ChecksPassed(compiler)) compiler.Compile(module.c_str(), nullptr, "Main", 0, false);
    });
    return 0;
}
