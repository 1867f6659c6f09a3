// A compile run over one fuzz input as a module, as the compiler's entry takes it: what
// ends a run normally (the error limit) ends it here, and an internal error or an escaping
// exception is a finding, since no input may cause one.
#pragma once

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "fuzz/scratch_file.h"

namespace fuzz {

// The compiler's program path in the scratch directory, beside a link to the device
// description files of the build.
inline const std::string& ProgramPath() {
    static const std::string path = [] {
        const std::string bin = ScratchDirectory() + "/bin";
        std::filesystem::create_directory(bin);
        std::filesystem::create_directory_symlink(VANDREL_BIN_DIR "/xml", bin + "/xml");
        return bin + "/vandrel";
    }();
    return path;
}

// Runs the step; the error limit ends it quietly, anything the compiler calls internal
// aborts the process with the message, so that libFuzzer keeps the input.
template <typename Step>
void Guarded(Step step) {
    try {
        step();
    } catch (ErrException) {
    } catch (InternalError* error) {
        PrintInternalError(stderr, error);
        abort();
    } catch (const std::exception& e) {
        fprintf(stderr, "exception: %s\n", e.what());
        abort();
    }
}

// The module's checks passed: no message so far and the options accepted for Main.
inline bool ChecksPassed(Compiler& compiler) {
    if (compiler.MessageCount(true)) return false;
    return compiler.CheckOptions("Main", false) + compiler.MessageCount(true) == 0;
}

}  // namespace fuzz
