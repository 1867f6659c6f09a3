#include "ravlet/data_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ravlet/report.h"

namespace {

// Files being written: removed when the program ends before they are complete.
std::set<std::string> pendingFiles;

// Files completed by this run, with the hidden copy of what the name held before
// (none for a new file), until the run keeps them.
struct Output {
    std::string name;
    std::string backup;
};
std::vector<Output> outputs;

// A program that ends without keeping its outputs failed: files it made go away,
// files it replaced or appended to are as they were.
void RevertOutputs() {
    for (const std::string& path : pendingFiles) unlink(path.c_str());
    pendingFiles.clear();
    for (auto output = outputs.rbegin(); output != outputs.rend(); ++output) {
        if (output->backup.empty())
            unlink(output->name.c_str());
        else
            rename(output->backup.c_str(), output->name.c_str());
    }
    outputs.clear();
}

// Only a plain file, or one that does not exist yet, is written under a temporary
// name: devices, pipes and links are written where they are.
bool ReplaceableFile(const char* name) {
    struct stat info;
    return lstat(name, &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode);
}

// A fresh hidden name beside a file, created empty; -1 when none can be made.
int CreateHidden(const std::string& name, std::string& path) {
    static bool registered = false;
    if (!registered) {
        atexit(RevertOutputs);
        registered = true;
    }
    path = name + ".XXXXXX";
    return mkstemp(path.data());
}

// Creates a temporary file beside the named one, with the permissions a new file
// of that name would get.
FILE* CreateBeside(const std::string& name, const char* mode, std::string& tempName) {
    std::string pattern;
    int fd = CreateHidden(name, pattern);
    if (fd < 0) return nullptr;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, mode);
    if (file == nullptr) {
        close(fd);
        unlink(pattern.c_str());
        return nullptr;
    }
    tempName = pattern;
    pendingFiles.insert(tempName);
    return file;
}

// A temporary copy of an existing file to update, with its permissions.
FILE* CopyBeside(const std::string& name, const char* mode, std::string& tempName) {
    FILE* original = fopen(name.c_str(), "rb");
    if (original == nullptr) return nullptr;
    FILE* copy = CreateBeside(name, mode, tempName);
    struct stat info;
    bool copied = copy != nullptr && fstat(fileno(original), &info) == 0 &&
                  fchmod(fileno(copy), info.st_mode & 07777) == 0;
    char buffer[8192];
    for (size_t got; copied && (got = fread(buffer, 1, sizeof buffer, original)) > 0;)
        copied = fwrite(buffer, 1, got, copy) == got;
    copied = copied && !ferror(original) && fflush(copy) == 0 && fseek(copy, 0, SEEK_SET) == 0;
    fclose(original);
    if (!copied && copy != nullptr) {
        fclose(copy);
        unlink(tempName.c_str());
        pendingFiles.erase(tempName);
        tempName.clear();
        return nullptr;
    }
    return copy;
}

// Puts a completed temporary file in place of the named one; what the name held is
// kept aside until the run keeps its outputs.
bool Commit(const std::string& tempName, const std::string& name) {
    Output output = {name, ""};
    if (access(name.c_str(), F_OK) == 0) {
        int fd = CreateHidden(name, output.backup);
        if (fd < 0) return false;
        close(fd);
        // A second name for the old file keeps the name in place throughout.
        unlink(output.backup.c_str());
        if (link(name.c_str(), output.backup.c_str()) != 0 &&
            rename(name.c_str(), output.backup.c_str()) != 0)
            return false;
    }
    if (rename(tempName.c_str(), name.c_str()) != 0) {
        if (!output.backup.empty()) rename(output.backup.c_str(), name.c_str());
        return false;
    }
    outputs.push_back(output);
    return true;
}

}  // namespace

void DataStream::KeepOutputs() {
    for (const Output& output : outputs)
        if (!output.backup.empty()) unlink(output.backup.c_str());
    outputs.clear();
}

int DataStream::Open(const char* fileName, const char* mode) {
    Close();
    if (fileName == nullptr || *fileName == '\0') return -1;
    if (strcmp(mode, "v") == 0) {
        block = static_cast<uint8_t*>(malloc(growthStep));
        if (block == nullptr)
            FatalError("Can't allocate block of %u bytes\n", unsigned(growthStep));
        capacity = growthStep;
    } else {
        bool replaceable = ReplaceableFile(fileName);
        if (mode[0] == 'w' && replaceable)
            file = CreateBeside(fileName, mode, tempName);
        else if (mode[0] == 'r' && strchr(mode, '+') != nullptr && replaceable)
            file = CopyBeside(fileName, mode, tempName);
        else
            file = fopen(fileName, mode);
        ownsFile = file != nullptr;
    }
    name = fileName;
    return IsOpen() ? 0 : -1;
}

int DataStream::Close() {
    free(block);
    block = nullptr;
    capacity = dataEnd = position = 0;
    int result = 0;
    if (file != nullptr && ownsFile) result = fclose(file) == 0 ? 0 : -1;
    file = nullptr;
    ownsFile = false;
    if (!tempName.empty()) {
        if (result == 0 && !Commit(tempName, name)) result = -1;
        if (result != 0) unlink(tempName.c_str());
        pendingFiles.erase(tempName);
        tempName.clear();
    }
    name.clear();
    return result;
}

void DataStream::Discard() {
    if (file != nullptr && ownsFile) fclose(file);
    file = nullptr;
    if (!tempName.empty()) {
        unlink(tempName.c_str());
        pendingFiles.erase(tempName);
        tempName.clear();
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
