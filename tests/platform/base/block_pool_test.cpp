/*
 * Checks that pooled memory comes back aligned, unshared and reused, first through the size-based
 * poolAllocate and poolFree, then on pools that belong to one test. Ownership is checked by
 * filling a block with its owner's number and reading it back later, so a second owner's write
 * shows as a wrong byte. Reuse is checked by comparing addresses and by counting calls to operator
 * new. The tests that depend on exact layout or on those counts are skipped when pooling is off.
 */
#include "platform/base/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "alloc_counter.h"

namespace gstest {
namespace {

using eng::BlockPool;

bool aligned64(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

// What each block holds while a test owns it: whoever wrote it, and where,
// so that a block handed out twice at once (or overlapping another) shows.
void stamp(void* p, size_t size, unsigned owner) { std::memset(p, static_cast<int>(owner & 0xff), size); }
// Only the low byte of owner is compared, so owners 0 and 256 would look alike. The tests here
// stay well below that, with 42 blocks at most in one and four threads in another.
bool stamped(const void* p, size_t size, unsigned owner) {
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + size, [&](unsigned char c) { return c == (owner & 0xff); });
}

// Sizes at and around the edges of the size classes, and above the largest.
TEST(BlockPool, EverySizeGetsAnAlignedBlockOfItsOwnThatHoldsItsBytes) {
    const size_t sizes[] = {1, 8, 63, 64, 65, 127, 128, 200, 384, 1000, 4095, 4096, 4097, 10000};
    std::vector<std::pair<void*, size_t>> live;
    // Nothing is freed between rounds, so three blocks of every size are live together, 42 in all.
    // Each one's owner number is its index in live, taken before it is appended.
    for (int round = 0; round < 3; ++round)
        for (size_t size : sizes) {
            void* p = eng::poolAllocate(size);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(aligned64(p)) << size << " bytes";
            stamp(p, size, static_cast<unsigned>(live.size()));
            live.emplace_back(p, size);
        }
    // Reading back waits until every block has been written. Checking straight after each stamp
    // would miss a later block that overlaps an earlier one.
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_TRUE(stamped(live[i].first, live[i].second, static_cast<unsigned>(i)))
            << live[i].second << " bytes: overwritten by another block";
    for (auto [p, size] : live) eng::poolFree(p, size);
}

// The pool for a size is compared by address: 1 and 64 give the same pool, 65 gives the next one,
// whose blocks are 2 * 64 = 128 bytes. The largest size still has a pool, and one byte more gives
// null.
TEST(BlockPool, SizesShareAClassUpToTheNextMultipleOf64) {
    EXPECT_EQ(BlockPool::forSize(1), BlockPool::forSize(64));
    EXPECT_NE(BlockPool::forSize(64), BlockPool::forSize(65));
    EXPECT_EQ(BlockPool::forSize(65)->blockBytes(), 128u);
    EXPECT_EQ(BlockPool::forSize(BlockPool::kMaxBlockBytes)->blockBytes(), BlockPool::kMaxBlockBytes);
    EXPECT_EQ(BlockPool::forSize(BlockPool::kMaxBlockBytes + 1), nullptr);
}

TEST(BlockPool, BlocksMadeInARowSitSideBySideAndFreedOnesComeBackLastFirst) {
    if (!eng::kBlockPooling) GTEST_SKIP() << "plain operator new under the sanitizer";
    static constinit BlockPool pool(100);  // a pool of the test's own: nothing else takes from it
    EXPECT_EQ(pool.blockBytes(), 128u);
    std::vector<char*> blocks;
    for (int i = 0; i < 8; ++i) blocks.push_back(static_cast<char*>(pool.allocate(100)));
    // The step is the rounded block size of 128, not the 100 bytes asked for.
    for (int i = 1; i < 8; ++i) EXPECT_EQ(blocks[i] - blocks[i - 1], 128) << i;

    pool.release(blocks[2]);
    eng::poolFree(blocks[5], 100);  // by size, as a class's operator delete frees
    // Block 5 was freed after block 2, so it comes back first. With both taken again, the next
    // allocation is the ninth block, right behind blocks[7].
    EXPECT_EQ(pool.allocate(100), blocks[5]);
    EXPECT_EQ(pool.allocate(100), blocks[2]);
    EXPECT_EQ(static_cast<char*>(pool.allocate(100)), blocks[7] + 128) << "then the chunk's untouched rest";
    EXPECT_EQ(pool.chunkCount(), 1u);
}

TEST(BlockPool, AChunkIsTakenOnlyWhenTheLastIsFullAndLargeObjectsGoToOperatorNew) {
    if (!eng::kBlockPooling || !alloc_counter::available()) GTEST_SKIP() << "sanitizer build";
    static constinit BlockPool pool(1024);
    // A chunk loses kAlign bytes before it is divided into blocks, and the integer division drops
    // any remainder too small for a block.
    const size_t perChunk = (BlockPool::kChunkBytes - BlockPool::kAlign) / 1024;
    std::vector<void*> blocks;
    // Reserved before counting starts, since growth of the vector would also call operator new and
    // spoil the expected count of one.
    blocks.reserve(perChunk + 1);
    alloc_counter::start();
    for (size_t i = 0; i < perChunk; ++i) blocks.push_back(pool.allocate(1024));
    EXPECT_EQ(alloc_counter::stop(), 1u);
    alloc_counter::start();
    blocks.push_back(pool.allocate(1024));
    EXPECT_EQ(alloc_counter::stop(), 1u);
    EXPECT_EQ(pool.chunkCount(), 2u);
    for (void* p : blocks) pool.release(p);
    alloc_counter::start();
    // Assigning over the old elements keeps the vector from allocating, so a count of zero speaks
    // for the pool alone.
    for (size_t i = 0; i < perChunk + 1; ++i) blocks[i] = pool.allocate(1024);
    EXPECT_EQ(alloc_counter::stop(), 0u) << "freed blocks are reused, chunks kept";

    alloc_counter::start();
    void* large = eng::poolAllocate(BlockPool::kMaxBlockBytes + 1);
    EXPECT_EQ(alloc_counter::stop(), 1u);
    EXPECT_TRUE(aligned64(large));
    eng::poolFree(large, BlockPool::kMaxBlockBytes + 1);
    for (void* p : blocks) pool.release(p);
}

// Blocks made on one thread and freed on others, with every thread
// allocating at the same time: no block is ever handed to two owners.
TEST(BlockPool, BlocksFreedOnOtherThreadsAreReusedAndNeverShared) {
    // This test also runs with pooling off, where reuse is not promised; only the address check
    // below depends on kBlockPooling.
    static constinit BlockPool pool(64);
    std::vector<void*> made;
    for (int i = 0; i < 64; ++i) made.push_back(pool.allocate(64));
    // The join means the freeing thread has ended before this one allocates again, so its blocks
    // must be reachable without it.
    std::thread([&] {
        for (void* p : made) pool.release(p);
    }).join();
    // Only the addresses are kept here, and the freed blocks are not read. 64 were freed and 64
    // are asked for, so every one should come from this set.
    const std::set<void*> before(made.begin(), made.end());
    for (void*& p : made) {
        p = pool.allocate(64);
        if (eng::kBlockPooling) {
            EXPECT_TRUE(before.count(p)) << "a fresh block while freed ones wait";
        }
    }
    for (void* p : made) pool.release(p);

    constexpr unsigned kThreads = 4;
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector never grows, so no lock is needed.
    // The totals are read after the joins.
    std::vector<int> faults(kThreads, 0);
    for (unsigned t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<void*> mine;
            for (int round = 0; round < 2000; ++round) {
                for (int i = 0; i < 8; ++i) {
                    mine.push_back(pool.allocate(64));
                    stamp(mine.back(), 64, t);
                }
                // All eight blocks are stamped before any is checked, which leaves time for
                // another thread holding the same block to overwrite it. Each damaged block adds
                // one to the count.
                for (void* p : mine) faults[t] += !stamped(p, 64, t);
                for (void* p : mine) pool.release(p);
                mine.clear();
            }
        });
    for (std::thread& t : threads) t.join();
    for (unsigned t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace gstest
