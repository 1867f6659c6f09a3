// One interface over a disk file or a growable memory block, so that images can be
// built in memory before they are combined, or written straight to files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/util/outfile.h"

class DataStream {
public:
    DataStream() = default;
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;
    ~DataStream() { Close(); }

    // Mode "v" opens an empty memory block; any other mode is a stdio mode for the
    // named file. 0 when something is open, else -1. A file opened for writing
    // ("w" modes) or for update ("r+" modes, on a copy) is an OutputFile: written
    // under a temporary name and put in place when it is closed (a device or a FIFO
    // written in place then, a directory refused). Until KeepOutputs, the end of the
    // program undoes every such file: a run that fails leaves no new file behind and
    // every old file as it was.
    int Open(const char* name, const char* mode);
    // The run succeeded: its files stay.
    static void KeepOutputs();
    // 0, or -1 when a written file could not be completed (the old file stays).
    int Close();
    // Closes a file opened for writing without replacing the old one.
    void Discard();
    bool IsOpen() const { return file != nullptr || block != nullptr; }
    const char* Name() const { return name.c_str(); }

    size_t Read(void* buffer, size_t elementSize, size_t count);
    int Peek(void* buffer, size_t length);
    size_t Write(const void* data, size_t elementSize, size_t count);
    int Fill(uint8_t byte, size_t count);
    void Grow(size_t bytes);
    long Tell();
    int Seek(long offset, int origin);
    long Size();
    int Flush();
    // True when a read has nothing more to give.
    bool AtEnd();

private:
    static constexpr size_t growthStep = 100;

    uint8_t* block = nullptr;
    size_t capacity = 0;
    size_t dataEnd = 0;
    size_t position = 0;
    FILE* file = nullptr;  // the output's stream, or a file opened for reading
    OutputFile output;
    std::string name;
};
