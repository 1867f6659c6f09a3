#include "ravlet/data_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/util/files.h"
#include "ravlet/report.h"

namespace {

// The old text of the files this run replaced. A program that ends without keeping its
// outputs failed: files it made go away, files it replaced or changed are as they were.
OutputBackups& Backups() {
    static OutputBackups* backups = [] {
        atexit([] { Backups().Revert(); });
        return new OutputBackups;
    }();
    return *backups;
}

}  // namespace

void DataStream::KeepOutputs() { Backups().Keep(); }

int DataStream::Open(const char* fileName, const char* mode) {
    Close();
    if (fileName == nullptr || *fileName == '\0') return -1;
    if (strcmp(mode, "v") == 0) {
        block = static_cast<uint8_t*>(malloc(growthStep));
        if (block == nullptr)
            FatalError("Can't allocate block of %u bytes\n", unsigned(growthStep));
        capacity = growthStep;
    } else if (mode[0] == 'w') {
        if (output.Open(fileName, mode)) file = output.Stream();
    } else if (mode[0] == 'r' && strchr(mode, '+') != nullptr) {
        if (output.OpenCopy(fileName, mode)) file = output.Stream();
    } else {
        // A file to read is a regular file: a FIFO or a device would be waited on.
        file = OpenRegularFile(fileName, mode);
    }
    name = fileName;
    return IsOpen() ? 0 : -1;
}

int DataStream::Close() {
    free(block);
    block = nullptr;
    capacity = dataEnd = position = 0;
    int result = 0;
    if (output.IsOpen())
        result = output.Commit(&Backups()) ? 0 : -1;
    else if (file != nullptr)
        result = fclose(file) == 0 ? 0 : -1;
    file = nullptr;
    name.clear();
    return result;
}

void DataStream::Discard() {
    if (output.IsOpen()) {
        output.Discard();
        file = nullptr;
    }
    Close();
}

size_t DataStream::Read(void* buffer, size_t elementSize, size_t count) {
    if (file != nullptr) return fread(buffer, elementSize, count, file);
    if (block == nullptr || elementSize == 0) return 0;
    // Only whole elements up to the data end.
    size_t whole = (dataEnd - position) / elementSize;
    if (count > whole) count = whole;
    memcpy(buffer, block + position, count * elementSize);
    position += count * elementSize;
    return count;
}

int DataStream::Peek(void* buffer, size_t length) {
    long start = Tell();
    if (start < 0) return -1;
    size_t got = Read(buffer, 1, length);
    if (Seek(start, SEEK_SET) != 0) return -1;
    return int(got);
}

size_t DataStream::Write(const void* data, size_t elementSize, size_t count) {
    if (file != nullptr) return fwrite(data, elementSize, count, file);
    if (block == nullptr) return 0;
    size_t bytes = elementSize * count;
    Grow(bytes);
    memcpy(block + position, data, bytes);
    position += bytes;
    if (position > dataEnd) dataEnd = position;
    return count;
}

int DataStream::Fill(uint8_t byte, size_t count) {
    uint8_t chunk[256];
    memset(chunk, byte, sizeof chunk);
    while (count > 0) {
        size_t piece = count < sizeof chunk ? count : sizeof chunk;
        if (Write(chunk, 1, piece) != piece) return -1;
        count -= piece;
    }
    return 0;
}

void DataStream::Grow(size_t bytes) {
    if (block == nullptr || capacity >= position + bytes) return;
    // A large block grows by an eighth at least, so that writing it piece by piece
    // copies it only a few times.
    size_t wanted = position + std::max({bytes, growthStep, capacity / 8});
    uint8_t* grown = static_cast<uint8_t*>(realloc(block, wanted));
    if (grown == nullptr)
        FatalError("Can't reallocate memory from %u to %u bytes\n", unsigned(capacity),
                   unsigned(wanted));
    block = grown;
    capacity = wanted;
}

long DataStream::Tell() {
    if (file != nullptr) return ftell(file);
    return block != nullptr ? long(position) : -1;
}

int DataStream::Seek(long offset, int origin) {
    if (file != nullptr) return fseek(file, offset, origin);
    if (block == nullptr) return -1;
    long base = origin == SEEK_CUR ? long(position) : origin == SEEK_END ? long(dataEnd) : 0;
    long target = base + offset;
    // A block can only be positioned within what was written.
    if (target < 0 || target > long(dataEnd)) return -1;
    position = size_t(target);
    return 0;
}

long DataStream::Size() {
    if (block != nullptr) return long(dataEnd);
    if (file == nullptr) return -1;
    long here = ftell(file);
    if (here < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
    long size = ftell(file);
    return fseek(file, here, SEEK_SET) == 0 ? size : -1;
}

int DataStream::Flush() { return file != nullptr ? fflush(file) : 0; }

bool DataStream::AtEnd() {
    if (file != nullptr) return feof(file) != 0;
    return block == nullptr || position >= dataEnd;
}
