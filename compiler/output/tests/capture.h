// Collects what a function writes to a FILE*.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

class Capture {
public:
    Capture() : file_(open_memstream(&text_, &size_)) {}
    ~Capture()
    {
        // The stream is closed first, as closing may still write to the buffer.
        fclose(file_);
        free(text_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    FILE* file() { return file_; }
    std::string Text()
    {
        // open_memstream updates text_ and size_ only on a flush or close.
        fflush(file_);
        return std::string(text_, size_);
    }

private:
    // Must stay above file_, or these defaults would overwrite what open_memstream stored.
    char* text_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};
