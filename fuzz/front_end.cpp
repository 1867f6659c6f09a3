// The whole front end on a module, as a compile run takes it: the module parsed with
// its directives, the checks of the options and, for TQVM code, the compile phases in
// memory. Nothing is written and no tool is started: the compiler's program directory
// holds the device description files and nothing else, so an Import finds no extractor
// to run. The first byte chooses Vandrel or BasicX.
#include <exception>
#include <filesystem>
#include <string>

#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "fuzz/scratch_file.h"

namespace {

// The compiler's program path in the scratch directory, beside a link to the device
// description files of the build.
const std::string& ProgramPath() {
    static const std::string path = [] {
        const std::string bin = fuzz::ScratchDirectory() + "/bin";
        std::filesystem::create_directory(bin);
        std::filesystem::create_directory_symlink(VANDREL_BIN_DIR "/xml", bin + "/xml");
        return bin + "/vandrel";
    }();
    return path;
}

// The module's checks and, when they pass and the target takes TQVM code, its compile.
void CheckAndCompile(Compiler& compiler, const std::string& module) {
    if (compiler.MessageCount(true)) return;
    if (compiler.CheckOptions("Main", false) + compiler.MessageCount(true)) return;
    if (!IsCCodeType(compiler.CodeGenKind()))
        compiler.Compile(module.c_str(), nullptr, "Main", 0, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string module = fuzz::ScratchFile(data + 1, size - 1, "fuzz.bas");
    // The compiler as the program sets it up: TQVM code for the first device.
    Compiler compiler(ProgramPath().c_str());
    compiler.SetMessageStream(fuzz::NullStream(), nullptr);
    compiler.SetCodeType(0);
    compiler.SetTargetDevice(1, nullptr, nullptr);
    compiler.SetLanguageMode((data[0] & 1) ? LangBasicX : LangVandrel);
    // What the compiler's entry catches of a run, the target catches too.
    try {
        compiler.AddModule(module.c_str(), nullptr, 1);
        CheckAndCompile(compiler, module);
    } catch (ErrException) {
    } catch (InternalError* error) {
        delete error;
    } catch (const std::exception&) {}
    return 0;
}
