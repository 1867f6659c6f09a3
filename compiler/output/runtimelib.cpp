// The runtime library of a native AVR build: the recipe of a device's archives, and where
// the archives built on first use are kept.
#include "compiler/output/runtimelib.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "common/util/filelock.h"
#include "common/util/process.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a over bytes, continued from a running value: the key of a build's inputs.
uint64_t Hash(uint64_t value, const std::string& bytes) {
    for (unsigned char c : bytes) value = (value ^ c) * 0x100000001b3ull;
    return value;
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a file whole; 0, or the errno of the first step that failed.
int WriteWhole(const fs::path& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return errno;
    int error = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                        std::fflush(file) == 0
                    ? 0
                    : errno;
    if (std::fclose(file) != 0 && !error) error = errno;
    return error;
}

// The file stamped last into a cache entry: the size and hash of each archive.
const char* const StampName = "stamp";

// The files a runtime is built from, under the library folder, in a fixed order.
std::vector<fs::path> SourceFiles(const fs::path& library) {
    std::vector<fs::path> files = {library / "vandrel.h", library / "avr" / "runtime.mak"};
    for (const char* folder : {"src", "xmega"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(library / "avr" / folder, error))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin() + 2, files.end());
    return files;
}

// The timers' facts: the prescaler divisors of each timer the chip has (timer n is the
// n-th row of its table), and its PWM outputs as the compiler numbers the channels, those
// of the 8-bit timers and those of the others apart, in the order of its output table.
void TimerFacts(const Processor& processor, std::ostringstream& text) {
    std::vector<int32_t> flags;
    for (const TimerInfo* row = processor.timers; row && row->flags >= 0; row++) {
        if (!processor.Applies(row->attrMask)) continue;
        const size_t n = flags.size();
        flags.push_back(row->prescalers ? row->flags : -1);
        if (!row->prescalers) continue;
        text << "#define VD_TIMER" << n << "_DIVISORS";
        const char* separator = " ";
        for (const int32_t* divisor = row->prescalers + 1; *divisor > 0; divisor++) {
            text << separator << *divisor;
            separator = ", ";
        }
        text << "\n";
    }
    for (const bool eightBit : {true, false}) {
        text << "#define VD_PWM" << (eightBit ? 8 : 16) << "_CHANNELS(X)";
        for (const OcPinInfo& pin : processor.ocPins)
            if (processor.Applies(pin.attrMask) && pin.timer < flags.size() &&
                flags[pin.timer] >= 0 && bool(flags[pin.timer] & Timer8Bit) == eightBit)
                text << " X(" << unsigned(pin.timer) << ", " << char('A' + pin.channel) << ")";
        text << "\n";
    }
}

// The chip's facts the runtime's sources take from the compiler's device tables, as C
// definitions (vdchip.h): the timers of the clock, the pin timing routines and the
// software serial channels, the clock selects of the last one's speeds, the family, the
// signature bytes, the timers' facts, and the pin-change groups (mask register n: the port it
// serves and the handler a wait for that port requests).
std::string ChipFacts(const Device& device) {
    std::ostringstream text;
    text << "// The runtime's facts of the " << (device.mcuName ? device.mcuName : "chip")
         << ", from the compiler's device tables.\n"
         << "#define VD_RTC_TIMER " << device.rtcTimer << "\n"
         << "#define VD_IO_TIMER " << device.ioTimer << "\n"
         << "#define VD_SWUART_TIMER " << device.swUartTimer << "\n";
    const Processor* processor = device.processor.get();
    if (!processor) return text.str();
    for (uint32_t divisor : {8u, 64u, 256u})
        text << "#define VD_SWUART_SELECT_" << divisor << " "
             << (device.swUartTimer >= 0
                     ? processor->DivisorCode(static_cast<uint32_t>(device.swUartTimer), divisor)
                     : 0)
             << "\n";
    if (processor->family == FamilyATtiny) text << "#define VD_ATTINY 1\n";
    uint8_t signature[3];
    if (processor->SignatureBytes(signature, sizeof signature) == 3)
        text << "#define VD_SIGNATURE " << unsigned(signature[0]) << ", " << unsigned(signature[1])
             << ", " << unsigned(signature[2]) << "\n";
    TimerFacts(*processor, text);
    for (const IntSourceInfo* row = processor->intSources; row && row->isrId; row++) {
        if (row->pcRegIndex < 0 || !processor->Applies(row->attrMask)) continue;
        const char* handler = IsrHandlerName(static_cast<int32_t>(row->isrId));
        text << "#define VD_PCINT" << row->pcRegIndex << "_PORT " << row->isrId - 24 << "\n"
             << "#define VD_PCINT" << row->pcRegIndex << "_NAME vd_" << (handler ? handler : "")
             << "\n";
    }
    return text.str();
}

}  // namespace

RuntimeRecipe::RuntimeRecipe(const Device& device, bool debug) {
    library = device.mcuName ? device.mcuName : "unknown";
    suffix = debug ? "_d" : "";
    name = library + suffix;
    // A TQ model's library is built for the chip it is made on.
    mcu = std::string("at") + (device.chipMcuName ? device.chipMcuName : library.c_str());
    xmega = device.processor && device.processor->family == FamilyATxmega;
    config = ChipFacts(device);
}

std::vector<std::string> RuntimeRecipe::MakeVariables() const {
    return {"MCU=" + mcu, "LIB=" + library, "SUFFIX=" + suffix,
            std::string("FAMILY=") + (xmega ? "xmega" : "classic")};
}

std::vector<fs::path> RuntimeRecipe::Archives() const {
    const fs::path avr("avr");
    return {avr / "lib" / ("lib" + name + ".a"), avr / "ST" / ("libST_" + name + ".a"),
            avr / "MT" / ("libMT_" + name + ".a")};
}

bool RuntimeRecipe::ArchivesIn(const std::string& folder) const {
    for (const fs::path& archive : Archives())
        if (!fs::is_regular_file(fs::path(folder) / archive)) return false;
    return true;
}

std::string RuntimeRecipe::Stamp(const std::string& folder) const {
    std::string stamp;
    for (const fs::path& archive : Archives()) {
        const fs::path path = fs::path(folder) / archive;
        if (!fs::is_regular_file(path)) return "";
        const std::string bytes = ReadWhole(path);
        char line[64];
        std::snprintf(line, sizeof line, " %zu %016llx\n", bytes.size(),
                      static_cast<unsigned long long>(Hash(0xcbf29ce484222325ull, bytes)));
        stamp += archive.generic_string() + line;
    }
    return stamp;
}

bool RuntimeRecipe::IntactIn(const std::string& folder) const {
    const std::string stamp = Stamp(folder);
    return !stamp.empty() && ReadWhole(fs::path(folder) / StampName) == stamp;
}

int RuntimeRecipe::WriteStamp(const std::string& folder) const {
    const std::string stamp = Stamp(folder);
    return stamp.empty() ? ENOENT : WriteWhole(fs::path(folder) / StampName, stamp);
}

int RuntimeRecipe::WriteConfig(const std::string& folder) const {
    // The same facts leave the file as it is: a build in a kept folder stays up to date.
    const fs::path path = fs::path(folder) / "vdchip.h";
    if (ReadWhole(path) == config) return 0;
    return WriteWhole(path, config);
}

std::string RuntimeRecipe::Key(const std::string& libraryDir) const {
    uint64_t value = Hash(0xcbf29ce484222325ull, config);
    for (const std::string& variable : MakeVariables()) value = Hash(value, variable + '\n');
    const fs::path library(libraryDir);
    for (const fs::path& file : SourceFiles(library)) {
        value = Hash(value, file.lexically_relative(library).generic_string() + '\n');
        value = Hash(value, ReadWhole(file));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string RuntimeRecipe::ReasonIn(const std::string& folder) {
    std::ifstream in(fs::path(folder) / "reason");
    std::string line;
    std::getline(in, line);
    return line;
}

std::string RuntimeRecipe::MakefileIn(const std::string& libraryDir) {
    return (fs::path(libraryDir) / "avr" / "runtime.mak").string();
}

std::string RuntimeCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return (fs::path(cache) / "vandrel" / "runtime").string();
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return (fs::path(home) / ".cache" / "vandrel" / "runtime").string();
    return "";
}

std::string FailureReason(const std::string& what, int error) {
    const std::string text = what + " (" + std::strerror(error) + ")";
    return error == ENOSPC || error == EDQUOT ? "the disk is full: " + text : text;
}

int WriteErrorIn(const std::string& folder) {
    std::string probe = folder + "/.vdprobe-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) return errno;
    // As much as a compiler writes at a time: a nearly full disk takes a few bytes still.
    const std::string block(65536, '\0');
    int error = write(fd, block.data(), block.size()) == ssize_t(block.size()) ? 0 : errno;
    if (close(fd) != 0 && !error) error = errno;
    unlink(probe.c_str());
    return error;
}

bool Compiler::ProvideRuntime() {
    runtimeArchives.clear();
    OwnedStr directory(LibraryDir(false, 1));
    const std::string library = directory ? directory.get() : "";
    const RuntimeRecipe recipe(*device, (diagnosticWord & DiagDebugRuntime) != 0);
    if (recipe.ArchivesIn(library)) return true;
    auto fail = [&](const std::string& reason) {
        Error(MsgError, "the runtime library for the %s cannot be built: %s", device->name,
              reason.c_str());
        return false;
    };
    if (!fs::is_regular_file(RuntimeRecipe::MakefileIn(library)))
        return fail("the library folder \"" + library + "\" holds neither it nor its sources");
    const std::string cache = RuntimeCacheFolder();
    if (cache.empty()) return fail("there is no folder to keep it in (HOME is not set)");
    const std::string folder = cache + "/" + recipe.Name() + "-" + recipe.Key(library);
    if (!recipe.IntactIn(folder)) {
        const std::string reason = RebuildRuntime(recipe, library, cache, folder);
        if (!reason.empty()) return fail(reason);
    }
    runtimeArchives = folder;
    return true;
}

// Builds a cache entry that is missing or damaged, once, under the entry's lock: a second
// compile that needs it waits and then finds it whole. The reason of a failure, else empty.
std::string Compiler::RebuildRuntime(const RuntimeRecipe& recipe, const std::string& library,
                                     const std::string& cache, const std::string& folder) {
    std::error_code error;
    fs::create_directories(cache, error);
    if (error) return FailureReason("the folder \"" + cache + "\" cannot be made", error.value());
    FileLock lock(folder + ".lock", false);
    if (lock.OpenError())
        return FailureReason("its lock file \"" + folder + ".lock\" cannot be made",
                             lock.OpenError());
    if (!lock.Try()) {
        std::fprintf(MessageStream(), "Waiting for another build of the runtime library for the %s\n",
                     device->name);
        std::fflush(MessageStream());
        if (!lock.Wait())
            return errno == EINTR ? "its build was stopped"
                                  : FailureReason("its lock file \"" + folder +
                                                      ".lock\" cannot be locked",
                                                  errno);
    }
    if (recipe.IntactIn(folder)) return "";
    // An entry a full disk or a hand left incomplete or changed is built again.
    if (fs::exists(fs::symlink_status(folder))) {
        std::fprintf(MessageStream(), "The runtime library in \"%s\" is damaged: building it again\n",
                     folder.c_str());
        fs::remove_all(folder, error);
        if (error)
            return FailureReason("the damaged \"" + folder + "\" cannot be removed", error.value());
    }
    return BuildRuntime(recipe, library, folder);
}

// Builds the archives in a folder of their own beside the cache entry, stamps them last
// and renames the folder into place whole: a build that fails or is stopped leaves no half
// entry. The reason of a failure, empty on success.
std::string Compiler::BuildRuntime(const RuntimeRecipe& recipe, const std::string& library,
                                   const std::string& folder) {
    std::string work = folder + ".XXXXXX";
    if (!mkdtemp(work.data()))
        return FailureReason("the folder \"" + work + "\" cannot be made", errno);
    std::error_code error;
    std::string reason;
    if (const int failed = recipe.WriteConfig(work))
        reason = FailureReason("\"" + work + "/vdchip.h\" cannot be written", failed);
    else
        reason = RunRuntimeMake(recipe, library, work, folder);
    if (!reason.empty()) {
        fs::remove_all(work, error);
        return reason;
    }
    fs::remove_all(fs::path(work) / "obj", error);
    if (const int failed = recipe.WriteStamp(work))
        reason = FailureReason("\"" + work + "/" + StampName + "\" cannot be written", failed);
    else if (fs::rename(work, folder, error); error)
        reason = FailureReason("\"" + work + "\" cannot be renamed to \"" + folder + "\"",
                               error.value());
    if (!reason.empty()) fs::remove_all(work, error);
    return reason;
}

// Runs the runtime's make in the work folder; the reason it failed, else empty. Only
// sources that do not compile leave their tool output behind, for the report.
std::string Compiler::RunRuntimeMake(const RuntimeRecipe& recipe, const std::string& library,
                                     const std::string& work, const std::string& folder) {
    std::fprintf(MessageStream(), "Building the runtime library for the %s, once, into \"%s\"\n",
                 device->name, folder.c_str());
    std::fflush(MessageStream());
    std::vector<std::string> words = recipe.MakeVariables();
    // Every processor at work, unless the make flags of the environment say otherwise.
    const char* makeFlags = std::getenv("MAKEFLAGS");
    if (!makeFlags || !std::strchr(makeFlags, 'j'))
        words.push_back("-j" + std::to_string(std::max(1u, std::thread::hardware_concurrency())));
    std::vector<const char*> arguments;
    for (const std::string& word : words) arguments.push_back(word.c_str());
    arguments.push_back(nullptr);
    uint32_t exitCode = 256;
    buildLogPath = work + "/build.log";
    const std::string makefile = RuntimeRecipe::MakefileIn(library);
    const bool ran = RunTool(makefile.c_str(), arguments.data(), exitCode, 0, work.c_str());
    buildLogPath.clear();
    if (ran && exitCode == 0 && recipe.ArchivesIn(work)) return "";
    if (std::string reason = RuntimeRecipe::ReasonIn(work); !reason.empty()) return reason;
    if (InterruptGuard::Interrupted()) return "its build was stopped";
    // Tools that could not write their files say so in a log that cannot be written either.
    const std::string cache = fs::path(folder).parent_path().string();
    if (const int failed = WriteErrorIn(work))
        return FailureReason("\"" + cache + "\" cannot be written", failed);
    if (!ran) return "make could not be started";
    const std::string log = folder + ".log";
    std::error_code error;
    fs::rename(fs::path(work) / "build.log", log, error);
    return "its sources do not compile for the chip (the tool output is in \"" + log + "\")";
}
