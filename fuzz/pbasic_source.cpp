// A PBasic module through the whole front end and, when it is accepted, the compile
// phases of TQVM code in memory, as the compiler runs it with --language=pbasic: its
// entry is the program of the module.
#include "fuzz/compile_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string module = fuzz::ScratchFile(data, size, "fuzz.bas");
    Compiler compiler(fuzz::ProgramPath().c_str());
    compiler.SetMessageStream(fuzz::NullStream(), nullptr);
    compiler.SetCodeType(0);
    compiler.SetTargetDevice(1, nullptr, nullptr);
    compiler.SetLanguageMode(LangPBasic);
    fuzz::Guarded([&] {
        compiler.AddModule(module.c_str(), nullptr, 1);
        if (compiler.MessageCount(true) || !compiler.FirstModule()) return;
        const std::string entry = std::string("$") + compiler.FirstModule()->Name();
        if (compiler.CheckOptions(entry.c_str(), false) + compiler.MessageCount(true)) return;
        compiler.Compile(module.c_str(), nullptr, entry.c_str(), 0, false);
    });
    return 0;
}
