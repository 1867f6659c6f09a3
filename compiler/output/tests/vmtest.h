// Small helpers of the tests of the TQVM tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Bytes from text such as "1A 05".
inline std::vector<uint8_t> Bytes(const char* hex)
{
    std::vector<uint8_t> out;
    std::istringstream in(hex);
    unsigned b;
    while (in >> std::hex >> b)
        out.push_back(uint8_t(b));
    return out;
}

// Collects what a function writes to a FILE*.
class Capture {
public:
    Capture() : file_(open_memstream(&text_, &size_)) {}
    ~Capture()
    {
        fclose(file_);
        free(text_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    FILE* file() { return file_; }
    std::string Text()
    {
        fflush(file_);
        return std::string(text_, size_);
    }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};
