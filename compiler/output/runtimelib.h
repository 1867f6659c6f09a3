// The runtime library of a native AVR build: the device's three archives (the device
// library and the two task libraries), prebuilt in the library folder or built from the
// sources there, by its runtime.mak, for the device the compiler's tables describe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Device;

class RuntimeRecipe {
public:
    // The recipe of a device's runtime; debug names the debug build's archives ("_d").
    RuntimeRecipe(const Device& device, bool debug);

    // The name the build script gives the archives ("mega644p"), with the debug suffix.
    const std::string& Name() const { return name; }
    // The make variables of the build.
    std::vector<std::string> MakeVariables() const;
    // Whether the three archives lie under a library folder's avr/ folder.
    bool ArchivesIn(const std::string& folder) const;
    // Whether a cache entry is whole: its three archives are those its stamp describes.
    bool IntactIn(const std::string& folder) const;
    // Writes the stamp of the archives a build folder holds, the entry's last file; 0, or
    // the errno of the failure.
    int WriteStamp(const std::string& folder) const;
    // Writes the chip's facts (vdchip.h) into the build folder; 0, or the errno of the
    // failure.
    int WriteConfig(const std::string& folder) const;
    // A key of everything the archives are made from: the sources and recipe under the
    // library folder, the chip's facts and the variables.
    std::string Key(const std::string& libraryDir) const;
    // The reason a build in the folder gave for a device it cannot build for; empty when
    // it gave none.
    static std::string ReasonIn(const std::string& folder);

    // The recipe, beside the sources, under a library folder.
    static std::string MakefileIn(const std::string& libraryDir);

private:
    // The archives' paths below a library folder or a cache entry.
    std::vector<std::filesystem::path> Archives() const;
    // Each archive's path, size and hash, a line each; empty when one is missing.
    std::string Stamp(const std::string& folder) const;

    std::string name;
    std::string mcu;
    std::string library;
    std::string suffix;
    bool xmega = false;
    std::string config;
};

// The runtime's handler of an interrupt id (nativesources.cpp): "com1_ISR", "pcintA1_ISR";
// null for an id without one.
const char* IsrHandlerName(int32_t id);

// The folder the runtimes built on first use are kept in: $XDG_CACHE_HOME/vandrel/runtime,
// else ~/.cache/vandrel/runtime; empty when neither is known.
std::string RuntimeCacheFolder();

// The reason of a failed step ("what" is the step, "the folder ... cannot be made"), with
// the system's error text; a full disk is said first.
std::string FailureReason(const std::string& what, int error);
// Whether a folder takes a file a compiler would write: 0, or the errno of the write that
// failed (a full disk, a read-only file system).
int WriteErrorIn(const std::string& folder);
