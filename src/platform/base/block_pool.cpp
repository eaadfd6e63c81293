/*
 * Serves a block from the free list first, then from the uncut rest of the newest chunk, and only
 * then from a new chunk. Each pool guards these sources with its own spin lock. Requests by size
 * pick a pool from a constant-initialized table, while poolFree finds the pool through the header
 * at the start of the block's chunk. Blocks too large to pool go straight to aligned operator new
 * and delete.
 */
#include "platform/base/block_pool.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <new>
#include <thread>
#include <utility>

namespace eng {

// At the start of every chunk, one cache line long so that the first block
// stays aligned. Chunks are aligned to their own size: a block's chunk is its
// address with the low bits cleared.
struct alignas(BlockPool::kAlign) BlockPool::ChunkHeader {
    BlockPool* owner;
    ChunkHeader* next;  // the pool's older chunks, so that every chunk stays reachable
};

namespace {

constexpr size_t kClassCount = BlockPool::kMaxBlockBytes / BlockPool::kAlign;

template <size_t... I>
constexpr std::array<BlockPool, sizeof...(I)> makeClasses(std::index_sequence<I...>) {
    return {BlockPool((I + 1) * BlockPool::kAlign)...};
}
constinit std::array<BlockPool, kClassCount> g_classes = makeClasses(std::make_index_sequence<kClassCount>{});

void* alignedNew(size_t size) { return ::operator new(size, std::align_val_t{BlockPool::kAlign}); }
void alignedDelete(void* p) { ::operator delete(p, std::align_val_t{BlockPool::kAlign}); }

bool pooled(size_t blockBytes) { return kBlockPooling && blockBytes <= BlockPool::kMaxBlockBytes; }

}  // namespace

void BlockPool::lock() const {
    // The inner loop only reads the flag, so waiting threads do not keep taking its cache line
    // from the holder with writes.
    while (locked_.test_and_set(std::memory_order_acquire))
        while (locked_.test(std::memory_order_relaxed)) std::this_thread::yield();
}

void* BlockPool::allocate(size_t size) {
    assert(size <= blockBytes_ && "an object larger than its pool's blocks");
    (void)size;
    if (!pooled(blockBytes_)) return alignedNew(blockBytes_);
    lock();
    void* p;
    if (free_) {
        p = free_;
        free_ = free_->next;
    } else if (bump_ != end_) {
        // Comparing with != is enough because end_ lies a whole number of blocks past the first
        // one.
        p = bump_;
        bump_ += blockBytes_;
    } else {
        p = refill();
    }
    unlock();
    return p;
}

void* BlockPool::refill() {
    static_assert(sizeof(ChunkHeader) == kAlign);
    // The chunk comes first: if it throws, the pool is as it was.
    void* memory = ::operator new(kChunkBytes, std::align_val_t{kChunkBytes});
    auto* header = new (memory) ChunkHeader{this, chunks_};
    chunks_ = header;
    ++chunkCount_;
    char* first = static_cast<char*>(memory) + sizeof(ChunkHeader);
    // Rounds down, leaving any tail unused: 128-byte blocks give 65472 / 128 = 511, with 64 bytes
    // over.
    const size_t blocks = (kChunkBytes - sizeof(ChunkHeader)) / blockBytes_;
    bump_ = first + blockBytes_;
    end_ = first + blocks * blockBytes_;
    return first;
}

void BlockPool::release(void* p) {
    if (!p) return;
    if (!pooled(blockBytes_)) return alignedDelete(p);
    assert(reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(p) & ~(kChunkBytes - 1))->owner == this &&
           "a block given back to a pool that did not make it");
    // The link is written into the freed block itself, so the list needs no memory of its own, and
    // the object's first bytes are overwritten here.
    auto* block = static_cast<FreeBlock*>(p);
    lock();
    block->next = free_;
    free_ = block;
    unlock();
}

size_t BlockPool::chunkCount() const {
    lock();
    const size_t n = chunkCount_;
    unlock();
    return n;
}

BlockPool* BlockPool::forSize(size_t size) {
    if (size > kMaxBlockBytes) return nullptr;
    // Sizes 1 to 64 map to entry 0 and 65 to entry 1; size 0 shares entry 0, since subtracting 1
    // from it would wrap.
    return &g_classes[size == 0 ? 0 : (size - 1) / kAlign];
}

void* poolAllocate(size_t size) {
    BlockPool* pool = BlockPool::forSize(size);
    return pool ? pool->allocate(size) : alignedNew(size);
}

void poolFree(void* p, size_t size) noexcept {
    if (!p) return;
    // This tests the object's size where allocate tested the rounded block size. The two agree
    // because the limit is a multiple of 64: 4090 rounds up to 4096, and both are pooled.
    if (!pooled(size)) return alignedDelete(p);
    auto* header = reinterpret_cast<BlockPool::ChunkHeader*>(reinterpret_cast<uintptr_t>(p) &
                                                               ~(BlockPool::kChunkBytes - 1));
    assert(size <= header->owner->blockBytes() && "a block freed with a size larger than its pool's");
    header->owner->release(p);
}

}  // namespace eng
