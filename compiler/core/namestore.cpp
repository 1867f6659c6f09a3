/*
 * Keeps one copy of each distinct text in a hash table whose slots point into character chunks.
 * StoreName measures the text and hands it to the one process-wide NameStore, which probes for an
 * equal text and copies it into a chunk only when none is found. The slots hold pointers, so the
 * table can grow and move its slots while the texts stay where they are, and pointers given out
 * earlier keep their meaning.
 */
#include "compiler/core/namestore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class NameStore {
public:
    const char* Store(const char* text, std::size_t length);

private:
    struct Slot {
        const char* text;
        uint32_t hash;
        uint32_t length;
    };
    static constexpr std::size_t ChunkSize = 64 * 1024;

    static uint32_t Hash(const char* text, std::size_t length) {
        uint32_t hash = 2166136261u;
        for (std::size_t i = 0; i < length; i++)
            hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
        return hash;
    }
    const char* Copy(const char* text, std::size_t length);
    void Grow();

    // The slot count starts at a power of two and only doubles, so hash & mask picks a slot
    // without a division. A null text marks a free slot.
    std::vector<Slot> slots = std::vector<Slot>(1024, Slot{nullptr, 0, 0});
    std::size_t used = 0;
    std::vector<std::unique_ptr<char[]>> chunks;
    char* cursor = nullptr;
    char* end = nullptr;
};

const char* NameStore::Store(const char* text, std::size_t length) {
    const uint32_t hash = Hash(text, length);
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    // The probe needs a free slot to stop at, which Grow guarantees by keeping at least half of
    // them free. After a miss, i is the slot the new text takes.
    for (; slots[i].text; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.hash == hash && slot.length == length &&
            std::memcmp(slot.text, text, length) == 0)
            return slot.text;
    }
    const char* stored = Copy(text, length);
    slots[i] = {stored, hash, static_cast<uint32_t>(length)};
    // With 1024 slots the 513th text triggers the growth, as 1026 > 1024.
    if (++used * 2 > slots.size()) Grow();
    return stored;
}

// Texts go one after the other into chunks; a text longer than a chunk gets its own.
const char* NameStore::Copy(const char* text, std::size_t length) {
    const std::size_t bytes = length + 1;
    if (static_cast<std::size_t>(end - cursor) < bytes) {
        // A text that does not fit and needs over 16384 bytes gets a chunk of its exact size, and
        // the current chunk stays open for later texts.
        const std::size_t size = bytes > ChunkSize / 4 ? bytes : ChunkSize;
        chunks.emplace_back(new char[size]);
        char* chunk = chunks.back().get();
        if (size != ChunkSize) {
            std::memcpy(chunk, text, length);
            chunk[length] = 0;
            return chunk;
        }
        cursor = chunk;
        end = chunk + size;
    }
    char* stored = cursor;
    std::memcpy(stored, text, length);
    stored[length] = 0;
    cursor += bytes;
    return stored;
}

void NameStore::Grow() {
    std::vector<Slot> old(slots.size() * 2, Slot{nullptr, 0, 0});
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.text) continue;
        // The kept hash spares reading the texts again, and no comparison is needed because the
        // old slots hold distinct texts.
        std::size_t i = slot.hash & mask;
        while (slots[i].text) i = (i + 1) & mask;
        slots[i] = slot;
    }
}

// The store lives as long as the process, as the node pool does: stored names may be read
// by objects that outlive every other static object.
NameStore& ProgramNames() {
    static NameStore* store = new NameStore;
    return *store;
}

}  // namespace

const char* StoreName(const char* text, int n) {
    if (!text) text = "";
    // For n >= 0 at most n characters are read, so the text needs no ending zero within them.
    const std::size_t length = n < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(n));
    return ProgramNames().Store(text, length);
}

const char* StoreNameAndFree(char* text) {
    if (!text) return nullptr;
    const char* stored = StoreName(text);
    std::free(text);
    return stored;
}
