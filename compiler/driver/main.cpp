// vandrel: the compiler program. Reads the option sources in a fixed order (the
// configuration file beside the program, the response file named by
// VANDREL_DEFAULT_ARGS, the command line), parses each module as it is named, then runs
// the compile driver and turns every escaping failure into a message and status 1.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <pthread.h>

#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/exceptions.h"
#include "compiler/core/nodepool.h"
#include "compiler/driver/argsource.h"
#include "compiler/driver/pbasic_hint.h"
#include "compiler/driver/runsettings.h"
#include "compiler/target/devtables.h"

namespace {

// The first device of the TQ table, or the one VANDREL_DEFAULT_TARGET_DEVICE names;
// other names, and devices it cannot build for, are ignored.
void SelectDefaultDevice(Compiler* compiler) {
    compiler->SetTargetDevice(1, nullptr, nullptr);
    const char* name = getenv("VANDREL_DEFAULT_TARGET_DEVICE");
    uint32_t id = name && *name ? LookupDeviceName(name) : 0;
    if (id && HasProcessorModel(id)) compiler->SetTargetDevice(id, nullptr, nullptr);
}

// Steps of the run that may end in the error limit, an internal fault or an exception.
// Processor faults do not come here: their handler ends the process (exceptions.h).
template <typename Body>
int Guarded(RunSettings& s, bool cleanUp, Body body) {
    try {
        return body();
    } catch (RunExit exit) {
        return exit.status;
    } catch (ErrException) {
        if (!cleanUp) s.compiler->PrintMessages(s.Messages(), s.errorFormat);
        fputs("Error limit reached, stopping compilation.\n", cleanUp ? stderr : s.Messages());
    } catch (const std::exception& e) {
        fprintf(stderr, "Internal error: exception \"%s\"\n", e.what());
    } catch (InternalError* error) {
        fputs("Internal error: unhandled exception\n", stderr);
        delete error;
    } catch (...) {
        fputs("Internal error: unhandled exception\n", stderr);
    }
    return 1;
}

// The option sources, the compile driver and the parse tree.
int Run(ArgSource& args, RunSettings& s, const char* programPath) {
    Compiler* compiler = s.compiler;
    OwnedStr configFile(ReplaceExtension(nullptr, programPath, ".cfg"));
    args.ReadResponseFile(configFile.get(), false);
    const char* defaultArgs = getenv("VANDREL_DEFAULT_ARGS");
    if (defaultArgs && *defaultArgs) args.ReadResponseFile(defaultArgs, true);
    int processed = args.Process();
    int status;
    if (compiler->MessageCount(true)) {
        compiler->PrintMessages(s.Messages(), s.errorFormat);
        status = 1;
    } else {
        // An option or module refused, even one after which reading went on, fails the run.
        status = processed || s.optionErrors ? 1 : RunCompile(stderr, &s);
    }
    if (s.parseTree) {
        FILE* tree = s.parseTreeFile.IsOpen() ? s.parseTreeFile.Stream() : stderr;
        if (compiler->DiagnosticWord() & DiagVersionLines) PrintVersion(tree, compiler);
        compiler->Dump(tree, 0);
        s.parseTreeFile.Commit();
    }
    return status;
}

// Closes the files of the run; an error file of its own gets the version line.
int CleanUp(RunSettings& s) {
    if (s.errorFile && s.errorFile != stderr && (s.compiler->DiagnosticWord() & DiagVersionLines) &&
        ftell(s.errorFile) > 0)
        PrintVersion(s.errorFile, s.compiler);
    s.CloseErrorFile();
    DiscardOutputs(s);
    return 0;
}

// The whole run of the program, on the thread that main starts for it.
int RunProgram(int argc, char** argv) {
    ReserveHeap();
    TranslateSeException();
    if (argc < 2) {
        PrintUsage(stdout, false);
        return 1;
    }
    OwnedStr programPath(ProgramPath());
    RunSettings s;
    int status = 1;
    s.compiler = new Compiler(programPath.get());
    s.compiler->SetMessageStream(nullptr, nullptr);
    s.compiler->SetCodeType(0);
    s.errorFile = stderr;
    ArgSource args(argc, argv, &s, stderr);
    status = Guarded(s, false, [&] {
        SelectDefaultDevice(s.compiler);
        return Run(args, s, programPath.get());
    });
    // A failed run of a PBasic program read as another language ends with the hint.
    auto hint = [&] {
        NotePBasicLookalikes(s);
        return 0;
    };
    if (status == 1) Guarded(s, false, hint);
    int cleanUp = Guarded(s, true, [&] { return CleanUp(s); });
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's leak check needs the whole tree handed back; otherwise the end of the
    // process returns the memory at once, without a walk over every node.
    delete s.compiler;
    s.compiler = nullptr;
#endif
    return cleanUp ? 1 : status;
}

// The tree walks recurse once per operator of a chain (a sum continued over thousands of
// lines), far past a process's usual 8 MB: the run gets a stack of its own that no
// source within the line limits can exhaust. Untouched pages of it cost nothing.
constexpr size_t RunStackSize = size_t(512) << 20;

struct ProgramRun {
    int argc;
    char** argv;
    int status;
};

void* RunOnItsThread(void* data) {
    auto* run = static_cast<ProgramRun*>(data);
    run->status = RunProgram(run->argc, run->argv);
    DropAlternateStack();
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    ProgramRun run{argc, argv, 1};
    pthread_attr_t attributes;
    pthread_t thread;
    const bool started = pthread_attr_init(&attributes) == 0 &&
                         pthread_attr_setstacksize(&attributes, RunStackSize) == 0 &&
                         pthread_create(&thread, &attributes, RunOnItsThread, &run) == 0;
    // Without a thread of its own the run takes the main stack, as it is.
    if (!started) return RunProgram(argc, argv);
    pthread_join(thread, nullptr);
    return run.status;
}
