#include "compiler/core/nodepool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
// A chunk of `size` bytes aligned to its size, mapped so that the system may back it with
// huge pages; null when the system refuses. The mapping takes twice the size and gives
// back the unaligned ends.
void* MapHugeChunk(std::size_t size) {
    const std::size_t span = 2 * size;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* base = static_cast<char*>(mapped);
    const std::size_t lead = (size - reinterpret_cast<std::uintptr_t>(base) % size) % size;
    if (lead) munmap(base, lead);
    if (size - lead) munmap(base + lead + size, size - lead);
    madvise(base + lead, size, MADV_HUGEPAGE);  // a hint: without it the chunk still serves
    return base + lead;
}

void UnmapHugeChunk(void* chunk, std::size_t size) { munmap(chunk, size); }
#else
// Elsewhere a huge chunk is a plain one of the same size.
void* MapHugeChunk(std::size_t size) { return std::malloc(size); }
void UnmapHugeChunk(void* chunk, std::size_t) { std::free(chunk); }
#endif

}  // namespace

NodePool::~NodePool() {
    for (const Chunk& chunk : chunks) {
        if (chunk.huge)
            UnmapHugeChunk(chunk.start, HugeChunkSize);
        else
            std::free(chunk.start);
    }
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
    const bool huge = chunks.size() >= SmallChunks;
    const std::size_t size = huge ? HugeChunkSize : SmallChunkSize;
    void* chunk = huge ? MapHugeChunk(size) : std::malloc(size);
    if (!chunk) throw std::bad_alloc();
    chunks.push_back({chunk, huge});
    cursor = static_cast<char*>(chunk);
    end = cursor + size;
}

#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
namespace {
// The heap grows by this much at a time: the size of a large compile's heap, reserved as
// address space and paid for only as it is touched.
constexpr int HeapReserve = 64 * 1024 * 1024;
constexpr std::uintptr_t HugePage = 2 * 1024 * 1024;
// The C library's own limit on blocks that get mappings of their own.
constexpr int DefaultMappedBlocks = 65536;
}  // namespace

void ReserveHeap() {
    mallopt(M_TOP_PAD, HeapReserve);
    // One block larger than the heap's free top makes the heap grow by the whole reserve;
    // mappings are barred meanwhile, so that the block comes from the heap.
    const auto oldEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_MMAP_MAX, 0);
    void* volatile probe = std::malloc(mallinfo2().keepcost + HugePage);
    std::free(probe);
    mallopt(M_MMAP_MAX, DefaultMappedBlocks);
    const auto newEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (oldEnd + HugePage - 1) & ~(HugePage - 1);
    // A hint: without huge pages the heap still serves, with a page fault per 4 KB.
    if (newEnd > start) madvise(reinterpret_cast<void*>(start), newEnd - start, MADV_HUGEPAGE);
}
#else
void ReserveHeap() {}
#endif

#if defined(__SANITIZE_ADDRESS__)
void* PoolAllocate(std::size_t size) { return ::operator new(size); }
void PoolRelease(void* object, std::size_t) { ::operator delete(object); }
#else
namespace {
// The program's pool lives as long as the process: nodes may outlive every other static
// object, so the pool is never destroyed.
NodePool& ProgramPool() {
    static NodePool* pool = new NodePool;
    return *pool;
}
}  // namespace

void* PoolAllocate(std::size_t size) { return ProgramPool().Allocate(size); }
void PoolRelease(void* object, std::size_t size) { ProgramPool().Release(object, size); }
#endif

void* PooledNode::operator new(std::size_t size) { return PoolAllocate(size); }
void PooledNode::operator delete(void* object, std::size_t size) noexcept {
    PoolRelease(object, size);
}
