// The environment of child processes.
#pragma once

#include <cstddef>

// A copy of the process environment, "NAME=value" entries, that can be changed and
// handed to a child process.
class EnvBlock {
public:
    EnvBlock();
    ~EnvBlock();
    EnvBlock(const EnvBlock&) = delete;
    EnvBlock& operator=(const EnvBlock&) = delete;

    void Free();
    // The entry of name, with its index; null when absent.
    const char* Find(const char* name, int& index) const;
    // The entry at index, or only its value; null outside the block.
    const char* At(int index, bool valueOnly) const;
    const char* Get(const char* name) const;
    // False when the name is empty or already present.
    bool Add(const char* name, const char* value);
    // False when the name is absent.
    bool Set(const char* name, const char* value);
    // The entries as a null-terminated array for execve/posix_spawn, in one allocation
    // (pointers followed by the texts): release it with free().
    char** MakeBlock() const;
    int Count() const { return count; }

private:
    bool NameMatches(const char* entry, const char* name, size_t length) const;
    void Append(char* entry);

    char** entries;
    int count;
    int capacity;
    bool ignoreCase;
};
