// tqvmrun: runs a TQVM download image in the test interpreter.
//   tqvmrun [--pins FILE] [--steps N] [--input TEXT] IMAGE.tqb
// Standard output receives exactly what the program sent to its console (on a terminal a
// line ended by CR alone gets a line of its own); --input gives what the console receives
// (nothing without it). Exit status:
// 0 the program ended, 1 a bad image or command line, 2 a run-time fault (reported on
// standard error), 3 the step limit was reached. --pins writes the pin trace.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "testing/support/terminal_lines.h"
#include "testing/tqvm/tqvm.h"

namespace {

// The usage: asked for (--help) on standard output with status 0, after a bad command
// line on standard error with status 1.
int Usage(bool asked = false) {
    std::fprintf(
        asked ? stdout : stderr,
        "usage: tqvmrun [--pins FILE] [--steps N] [--input TEXT] IMAGE.tqb\n"
        "Runs a TQVM image (.tqb) in the test interpreter; what the program sends to its\n"
        "console goes to standard output.\n"
        "  --pins FILE   write the program's pin changes to FILE\n"
        "  --steps N     stop after N instructions (%llu by default)\n"
        "  --input TEXT  what the program's console receives\n"
        "  --help        display this information\n"
        "Exit status: 0 the program ended, 1 a bad image or command line, 2 a run-time\n"
        "fault, 3 the step limit was reached.\n",
        static_cast<unsigned long long>(tqvm::RunOptions{}.maxSteps));
    return asked ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string image, pins;
    tqvm::RunOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            return Usage(true);
        } else if (std::strcmp(argv[i], "--pins") == 0 && i + 1 < argc) {
            pins = argv[++i];
        } else if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {
            char* end = nullptr;
            options.maxSteps = std::strtoull(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0') return Usage();
        } else if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc) {
            options.input = argv[++i];
        } else if (argv[i][0] == '-' || !image.empty()) {
            return Usage();
        } else {
            image = argv[i];
        }
    }
    if (image.empty()) return Usage();
    tqvm::Image loaded;
    std::string error;
    if (!tqvm::LoadImage(image, loaded, error)) {
        std::fprintf(stderr, "tqvmrun: %s: %s\n", image.c_str(), error.c_str());
        return 1;
    }
    tqvm::RunResult result = tqvm::Run(loaded, options);
    vdtest::TerminalLines console(stdout);
    for (char byte : result.console) console.Put(static_cast<unsigned char>(byte));
    std::fflush(stdout);
    if (!pins.empty()) {
        std::ofstream trace(pins, std::ios::binary | std::ios::trunc);
        trace << tqvm::PinTrace(result.pins);
        if (!trace) {
            std::fprintf(stderr, "tqvmrun: cannot write %s\n", pins.c_str());
            return 1;
        }
    }
    if (result.status == tqvm::RunStatus::Fault)
        std::fprintf(stderr, "tqvmrun: %s\n", result.fault.c_str());
    if (result.status == tqvm::RunStatus::StepLimit)
        std::fprintf(stderr, "tqvmrun: step limit of %llu reached\n",
                     static_cast<unsigned long long>(options.maxSteps));
    return static_cast<int>(result.status);
}
