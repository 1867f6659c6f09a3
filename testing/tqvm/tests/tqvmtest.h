// Running assembled code in the test interpreter.
#pragma once

#include <string>

#include "testing/tqvm/tests/vmasm.h"
#include "testing/tqvm/tqvm.h"

namespace tqvmtest {

// The start-up shape of a program: the boot code sets its stack, starts the entry as the
// main task on a stack of its own and ends itself; the entry ("main") follows.
inline std::string Boot(const std::string& main) {
    return "  LODSP 0x400\n"
           "  PSHI_W main\n  PSHI_W 0x400\n  PSHI_W 0x200\n  SCALL TASK_START\n"
           "  PSHI_W 0x400\n  SCALL TASK_EXIT\n"
           "self: BRA self\n"
           "main:\n" +
           main;
}

inline tqvm::RunResult RunCode(const std::string& text, const tqvm::RunOptions& options = {}) {
    tqvm::Image image;
    image.code = vmasm::Assemble(text);
    return tqvm::Run(image, options);
}

// Runs `main` as the entry of a program; the console output, or the fault.
inline std::string Console(const std::string& main) {
    tqvm::RunResult r = RunCode(Boot(main));
    return r.status == tqvm::RunStatus::Ended ? r.console : "[" + r.fault + "]" + r.console;
}

}  // namespace tqvmtest
