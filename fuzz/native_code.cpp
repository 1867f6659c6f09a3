// The native back end's C text for a module: the module parsed for the ATmega328P, its
// symbols resolved and laid out, and the C of every procedure and of main() generated in
// memory, as a native build does before it writes the sources. No tool chain runs.
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "fuzz/compile_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string module = fuzz::ScratchFile(data + 1, size - 1, "fuzz.bas");
    Compiler compiler(fuzz::ProgramPath().c_str());
    compiler.SetMessageStream(fuzz::NullStream(), nullptr);
    compiler.SetCodeType((data[0] & 1) ? 3 : 2);
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
    compiler.GetDevice()->clockFrequency = 16000000;
    fuzz::Guarded([&] {
        compiler.AddModule(module.c_str(), nullptr, 1);
        if (!fuzz::ChecksPassed(compiler)) return;
        Procedure* entry = nullptr;
        if (compiler.FindEntryPoint(0, "Main", &entry) || !entry) return;
        if (entry->GetModule()) entry->GetModule()->SetMainModule(true);
        compiler.SetEntryProcedure(entry);
        compiler.ResolvePasses(entry, false);
        compiler.MarkReachable(entry, false);
        compiler.AllocateStorage();
        compiler.GenerateNativeCode(entry, false);
    });
    return 0;
}
