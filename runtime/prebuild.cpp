// vdprebuild: builds the runtime of devices into a library folder, as the compiler builds
// a device's runtime on first use (the same recipe, the same facts from its device
// tables), with warnings as errors. The build of the tool chain uses it for the devices
// the library ships with.
//
//   vdprebuild LIBRARY-FOLDER WORK-FOLDER DEVICE...
//
// Each device is built in WORK-FOLDER/<library name> (kept, so that a later run rebuilds
// only what changed) and its archives are copied into LIBRARY-FOLDER/avr.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/util/process.h"
#include "compiler/output/runtimelib.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"

namespace {

namespace fs = std::filesystem;

// Runs the recipe in the device's work folder; the tool output goes to standard error.
bool Build(const RuntimeRecipe& recipe, const std::string& library, const std::string& work) {
    std::error_code error;
    fs::create_directories(work, error);
    if (recipe.WriteConfig(work) != 0) return false;
    std::vector<std::string> words = {
        "make", "-s", "-C", work, "-f", RuntimeRecipe::MakefileIn(library), "STRICT=1"};
    for (const std::string& variable : recipe.MakeVariables()) words.push_back(variable);
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    uint32_t exitCode = 256;
    if (!RunProcess(argv.data(), exitCode, nullptr) || exitCode != 0) {
        const std::string reason = RuntimeRecipe::ReasonIn(work);
        std::fprintf(stderr, "vdprebuild: the runtime of the %s failed%s%s\n",
                     recipe.Name().c_str(), reason.empty() ? "" : ": ", reason.c_str());
        return false;
    }
    return true;
}

// Copies the three archives into the library folder, each renamed into place whole.
bool Install(const RuntimeRecipe& recipe, const std::string& work, const std::string& library) {
    const std::string name = recipe.Name();
    for (const std::string& archive :
         {"lib/lib" + name + ".a", "ST/libST_" + name + ".a", "MT/libMT_" + name + ".a"}) {
        const fs::path from = fs::path(work) / "avr" / archive;
        const fs::path to = fs::path(library) / "avr" / archive;
        const fs::path temporary = to.string() + ".tmp";
        std::error_code error;
        fs::create_directories(to.parent_path(), error);
        fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
        if (!error) fs::rename(temporary, to, error);
        if (error) {
            std::fprintf(stderr, "vdprebuild: %s cannot be installed: %s\n", to.c_str(),
                         error.message().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: vdprebuild LIBRARY-FOLDER WORK-FOLDER DEVICE...\n", stderr);
        return 2;
    }
    const std::string library = argv[1];
    for (int i = 3; i < argc; i++) {
        std::unique_ptr<Device> device(Device::Create(LookupDeviceName(argv[i])));
        if (!device || !device->processor) {
            std::fprintf(stderr, "vdprebuild: no device \"%s\"\n", argv[i]);
            return 1;
        }
        const RuntimeRecipe recipe(*device, false);
        const std::string work = (fs::path(argv[2]) / recipe.Name()).string();
        if (!Build(recipe, library, work) || !Install(recipe, work, library)) return 1;
    }
    return 0;
}
