#include "compiler/core/nodepool.h"

#include <cstdlib>
#include <new>

NodePool::~NodePool() {
    for (void* chunk : chunks) std::free(chunk);
}

void* NodePool::Allocate(std::size_t size) {
    if (size > MaxSize) return ::operator new(size);
    const std::size_t sizeClass = SizeClass(size ? size : 1);
    if (FreeCell* cell = freeLists[sizeClass]) {
        freeLists[sizeClass] = cell->next;
        return cell;
    }
    const std::size_t bytes = sizeClass * Grain;
    if (static_cast<std::size_t>(end - cursor) < bytes) NewChunk();
    void* object = cursor;
    cursor += bytes;
    return object;
}

void NodePool::Release(void* object, std::size_t size) {
    if (!object) return;
    if (size > MaxSize) {
        ::operator delete(object);
        return;
    }
    const std::size_t sizeClass = SizeClass(size ? size : 1);
    auto* cell = static_cast<FreeCell*>(object);
    cell->next = freeLists[sizeClass];
    freeLists[sizeClass] = cell;
}

// The rest of the current chunk (less than one object) is left unused.
void NodePool::NewChunk() {
    chunks.reserve(chunks.size() + 1);
    void* chunk = std::malloc(ChunkSize);
    if (!chunk) throw std::bad_alloc();
    chunks.push_back(chunk);
    cursor = static_cast<char*>(chunk);
    end = cursor + ChunkSize;
}

#if defined(__SANITIZE_ADDRESS__)
void* PooledNode::operator new(std::size_t size) { return ::operator new(size); }
void PooledNode::operator delete(void* object, std::size_t) noexcept { ::operator delete(object); }
#else
namespace {
// The program's pool lives as long as the process: nodes may outlive every other static
// object, so the pool is never destroyed.
NodePool& ProgramPool() {
    static NodePool* pool = new NodePool;
    return *pool;
}
}  // namespace

void* PooledNode::operator new(std::size_t size) { return ProgramPool().Allocate(size); }
void PooledNode::operator delete(void* object, std::size_t size) noexcept {
    ProgramPool().Release(object, size);
}
#endif
