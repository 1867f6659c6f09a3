// A file of this process that holds the current fuzz input, for readers that take a
// path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

inline const std::string& ScratchFile(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        char name[] = "/tmp/vandrel-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            abort();
        close(fd);
        static const std::string made = name;
        atexit([] { unlink(made.c_str()); });
        return made;
    }();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        abort();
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
