/*
 * Holds a private array of separately allocated "NAME=value" strings, filled from environ, so that
 * edits leave the running process's own environment alone. Add and Set both go through Find, which
 * decides whether a name is new or already there, and MakeBlock flattens the current entries for a
 * child. Find, At and Get hand out pointers into the stored strings, which end when Set replaces
 * that entry or Free runs.
 */
#include "common/util/envblock.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "common/util/text_internal.h"

using namespace util_internal;

extern char** environ;

EnvBlock::EnvBlock() : entries(nullptr), count(0), capacity(0), ignoreCase(false) {
    // Linux names are case-sensitive: PATH and Path are two variables.
    for (char** entry = environ; entry && *entry; ++entry) Append(StrDupN(*entry));
}

EnvBlock::~EnvBlock() { Free(); }

void EnvBlock::Free() {
    for (int i = 0; i < count; ++i) std::free(entries[i]);
    std::free(entries);
    entries = nullptr;
    count = capacity = 0;
}

void EnvBlock::Append(char* entry) {
    // One slot stays reserved for the closing null: with capacity 32 the 32nd entry already makes
    // the array grow to 64. Append owns entry from the call on, so it frees it when growing fails.
    if (count + 1 >= capacity) {
        int grown = capacity + 32;
        void* larger = std::realloc(entries, static_cast<size_t>(grown) * sizeof(char*));
        if (!larger) {
            std::free(entry);
            throw std::bad_alloc();
        }
        entries = static_cast<char**>(larger);
        capacity = grown;
    }
    entries[count++] = entry;
    entries[count] = nullptr;
}

bool EnvBlock::NameMatches(const char* entry, const char* name, size_t length) const {
    // The length test comes first so that entry[length] lies inside the text. For "PATH" the '='
    // must be at index 4, which rejects "PATHEXT=.EXE".
    if (std::strlen(entry) <= length || entry[length] != '=') return false;
    return ignoreCase ? CompareUpperN(entry, name, static_cast<int>(length)) == 0
                      : std::strncmp(entry, name, length) == 0;
}

const char* EnvBlock::Find(const char* name, int& index) const {
    index = -1;
    size_t length = Length(name);
    if (length == 0) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (NameMatches(entries[i], name, length)) {
            index = i;
            return entries[i];
        }
    }
    return nullptr;
}

const char* EnvBlock::At(int index, bool valueOnly) const {
    if (index < 0 || index >= count) return nullptr;
    if (!valueOnly) return entries[index];
    const char* equals = std::strchr(entries[index], '=');
    return equals ? equals + 1 : nullptr;
}

const char* EnvBlock::Get(const char* name) const {
    int index;
    return Find(name, index) ? At(index, true) : nullptr;
}

bool EnvBlock::Add(const char* name, const char* value) {
    int index;
    if (!name || !*name || Find(name, index)) return false;
    Append(StrCat3(name, "=", value));
    return true;
}

bool EnvBlock::Set(const char* name, const char* value) {
    int index;
    if (!Find(name, index)) return false;
    // Built before the old entry is freed, so value may point into that entry, as a result of Get
    // does.
    char* entry = StrCat3(name, "=", value);
    std::free(entries[index]);
    entries[index] = entry;
    return true;
}

char** EnvBlock::MakeBlock() const {
    size_t pointers = (static_cast<size_t>(count) + 1) * sizeof(char*);
    size_t texts = 0;
    for (int i = 0; i < count; ++i) texts += std::strlen(entries[i]) + 1;
    char** block = static_cast<char**>(std::malloc(pointers + texts));
    if (!block) throw std::bad_alloc();
    // With 8-byte pointers, "A=1" and "B=22" need 24 bytes of pointers and 9 of text; the texts
    // start at offsets 24 and 28.
    char* text = reinterpret_cast<char*>(block) + pointers;
    for (int i = 0; i < count; ++i) {
        size_t size = std::strlen(entries[i]) + 1;
        std::memcpy(text, entries[i], size);
        block[i] = text;
        text += size;
    }
    block[count] = nullptr;
    return block;
}
