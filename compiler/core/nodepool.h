// NodePool: the storage of tree nodes, statements and symbols. A compile makes hundreds of
// thousands of these small objects in a handful of sizes and frees most of them only at
// its end; a free list per size, carved from large chunks, saves the general heap's
// header and rounding on every object and keeps the nodes of a tree close together.
// Once the pool holds a few small chunks, it grows by chunks of one huge page, aligned to
// it, that the system may back with one page each: a large compile then takes a few
// dozen page faults for its tree instead of tens of thousands.
#pragma once

#include <cstddef>
#include <vector>

class NodePool {
public:
    // Objects larger than this come from the general heap.
    static constexpr std::size_t MaxSize = 1024;

    NodePool() = default;
    ~NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    void* Allocate(std::size_t size);
    // Takes back an object of the size it was allocated with.
    void Release(void* object, std::size_t size);

private:
    struct FreeCell {
        FreeCell* next;
    };
    // The nodes hold pointers and numbers: pointer alignment is all they need.
    static constexpr std::size_t Grain = alignof(void*);
    static constexpr std::size_t SmallChunkSize = 256 * 1024;
    // The chunks a small compile takes before the pool turns to huge pages, whose first
    // touch costs the whole page.
    static constexpr std::size_t SmallChunks = 4;
    static constexpr std::size_t HugeChunkSize = 2 * 1024 * 1024;
    static std::size_t SizeClass(std::size_t size) { return (size + Grain - 1) / Grain; }
    void NewChunk();

    struct Chunk {
        void* start;
        bool huge;
    };
    FreeCell* freeLists[MaxSize / Grain + 1] = {};
    std::vector<Chunk> chunks;
    char* cursor = nullptr;
    char* end = nullptr;
};

// Readies the process's heap for a large compile: the heap grows by a large reserve at
// once, which the system may back with huge pages. Called at the start of the compiler
// program; elsewhere the heap keeps its defaults.
void ReserveHeap();

// Storage from the program's node pool for what is not a node (the slot arrays of the
// lists), given back with the size it was taken with. In a build with the address
// sanitizer it comes from the general heap, as the nodes do.
void* PoolAllocate(std::size_t size);
void PoolRelease(void* object, std::size_t size);

// The base of the classes whose objects come from the program's node pool. In a build
// with the address sanitizer every object comes from the general heap instead, so that
// each use after free and each leak stays visible to it.
class PooledNode {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;
};
