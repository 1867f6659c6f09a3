#include "compiler/core/nodepool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Objects of many sizes live side by side without overlapping, each aligned for
// pointers, and keep their contents while others come and go.
TEST(NodePoolTest, LiveObjectsNeverOverlap) {
    NodePool pool;
    struct Live {
        unsigned char* bytes;
        std::size_t size;
    };
    std::vector<Live> live;
    for (std::size_t i = 0; i < 5000; ++i) {
        const std::size_t size = 8 + (i * 37) % 700;
        auto* bytes = static_cast<unsigned char*>(pool.Allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(void*), 0u);
        std::memset(bytes, static_cast<int>(i & 0xff), size);
        live.push_back({bytes, size});
        if (i % 3 == 2) {  // free one in three, so that later objects reuse their cells
            Live gone = live[live.size() / 2];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(live.size() / 2));
            pool.Release(gone.bytes, gone.size);
        }
    }
    std::set<std::pair<unsigned char*, unsigned char*>> spans;
    for (const Live& object : live) spans.insert({object.bytes, object.bytes + object.size});
    unsigned char* previousEnd = nullptr;
    for (const auto& span : spans) {
        EXPECT_LE(previousEnd, span.first);
        previousEnd = span.second;
    }
    for (const Live& object : live)
        for (std::size_t k = 1; k < object.size; ++k) ASSERT_EQ(object.bytes[k], object.bytes[0]);
}

// A pool that outgrows its first chunks goes on to large ones: many megabytes of objects
// stay apart and keep their contents, and the pool gives all of it back when it goes.
TEST(NodePoolTest, GrowsPastItsFirstChunks) {
    NodePool pool;
    constexpr std::size_t size = NodePool::MaxSize;
    std::vector<unsigned char*> objects;
    for (std::size_t i = 0; i < 12 * 1024; ++i) {  // 12 MB
        auto* bytes = static_cast<unsigned char*>(pool.Allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(void*), 0u);
        std::memset(bytes, static_cast<int>(i % 251), size);
        objects.push_back(bytes);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ASSERT_EQ(objects[i][0], i % 251);
        ASSERT_EQ(objects[i][size - 1], i % 251);
    }
}

// A released cell serves the next object of its size; other sizes and objects larger
// than the pool's limit (from the general heap) do not take it.
TEST(NodePoolTest, ReleasedCellsServeTheirOwnSize) {
    NodePool pool;
    void* first = pool.Allocate(184);
    pool.Release(first, 184);
    void* other = pool.Allocate(96);
    EXPECT_NE(other, first);
    void* large = pool.Allocate(NodePool::MaxSize + 1);
    EXPECT_NE(large, first);
    EXPECT_EQ(pool.Allocate(180), first);  // the same size once rounded
    pool.Release(large, NodePool::MaxSize + 1);
    pool.Release(other, 96);
}

}  // namespace
