// Files of this process that hold the current fuzz input, for readers that take a path,
// in a directory of the process's own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// The directory, removed with what it holds when the process ends.
inline const std::string& ScratchDirectory() {
    static const std::string path = [] {
        char name[] = "/tmp/vandrel-fuzz-XXXXXX";
        if (!mkdtemp(name)) abort();
        static const std::string made = name;
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return made;
    }();
    return path;
}

// The bytes as the file of that name in the directory; answers its path.
inline std::string ScratchFile(const uint8_t* data, size_t size, const char* name = "input") {
    const std::string path = ScratchDirectory() + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) abort();
    fwrite(data, 1, size, file);
    fclose(file);
    return path;
}

// Where listings go: nowhere.
inline FILE* NullStream() {
    static FILE* stream = fopen("/dev/null", "w");
    return stream;
}

}  // namespace fuzz
