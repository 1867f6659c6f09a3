// NodePool: the storage of tree nodes, statements and symbols. A compile makes hundreds of
// thousands of these small objects in a handful of sizes and frees most of them only at
// its end; a free list per size, carved from large chunks, saves the general heap's
// header and rounding on every object and keeps the nodes of a tree close together.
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
    static constexpr std::size_t ChunkSize = 256 * 1024;
    static std::size_t SizeClass(std::size_t size) { return (size + Grain - 1) / Grain; }
    void NewChunk();

    FreeCell* freeLists[MaxSize / Grain + 1] = {};
    std::vector<void*> chunks;
    char* cursor = nullptr;
    char* end = nullptr;
};

// The base of the classes whose objects come from the program's node pool. In a build
// with the address sanitizer every object comes from the general heap instead, so that
// each use after free and each leak stays visible to it.
class PooledNode {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;
};
