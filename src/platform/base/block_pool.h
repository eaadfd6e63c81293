#pragma once
// Pooled storage for the many small, long-lived objects a scene is made of
// (its entities and components), so that objects made one after another sit
// next to each other, one 64-byte cache line apart or more, instead of
// wherever the general heap puts them between strings and vectors. A frame
// walks thousands of them; packed by type, each line it loads holds only
// what the walk reads, and the hardware's prefetcher sees a stride.
//
// A pool hands out blocks of one size, a multiple of 64 bytes, aligned to 64,
// cut from 64 KiB chunks that it keeps for the rest of the program (a chunk
// starts with a header naming its pool, so a block goes back to its pool
// from its address alone). Freed blocks are reused last in, first out: a
// destroyed object's block is the next one made in that pool. Allocating and
// freeing are O(1) under a spin lock, so a block may be freed on another
// thread than the one that made it; scenes build objects now and then, not
// every frame, so the lock is never busy.
//
// Two kinds of pool: one per size class (64, 128, ... kMaxBlockBytes bytes),
// shared by whatever asks by size alone, and one per type (poolFor<T>()), for
// a type's objects to sit among their own kind. Larger objects get aligned
// operator new. Chunks come from operator new too, so a program counting its
// allocations sees one per chunk and none for a block reused or cut from a
// chunk it already has.
//
// Under AddressSanitizer every block is a plain aligned operator new and
// every free a delete, so that the sanitizer still sees each object's own
// lifetime (a use after free).
#include <atomic>
#include <cstddef>

namespace eng {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBlockPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kBlockPooling = false;
#else
inline constexpr bool kBlockPooling = true;
#endif
#else
inline constexpr bool kBlockPooling = true;
#endif

class BlockPool {
public:
    static constexpr size_t kAlign = 64;
    static constexpr size_t kChunkBytes = 64 * 1024;
    static constexpr size_t kMaxBlockBytes = 4096;

    // Blocks of at least `bytes` (rounded up to 64). A pool lives as long as
    // the program: it owns no destructor, and its chunks are never returned.
    constexpr explicit BlockPool(size_t bytes) : blockBytes_((bytes + kAlign - 1) / kAlign * kAlign) {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block for an object of `size` bytes (at most blockBytes()).
    void* allocate(size_t size);
    // Gives back a block of this pool.
    void release(void* p);

    size_t blockBytes() const { return blockBytes_; }
    // Chunks taken so far (0 for a pool of objects too large to pool).
    size_t chunkCount() const;

    // The size-class pool for objects of `size` bytes, nullptr above kMaxBlockBytes.
    static BlockPool* forSize(size_t size);

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct ChunkHeader;
    void lock() const;
    void unlock() const { locked_.clear(std::memory_order_release); }
    void* refill();  // under the lock

    size_t blockBytes_;
    mutable std::atomic_flag locked_;
    FreeBlock* free_ = nullptr;
    char* bump_ = nullptr;  // the rest of the newest chunk
    char* end_ = nullptr;
    ChunkHeader* chunks_ = nullptr;
    size_t chunkCount_ = 0;

    friend void poolFree(void* p, size_t size) noexcept;
};

// By size alone: the size-class pool, or aligned operator new above kMaxBlockBytes.
void* poolAllocate(size_t size);
// Frees what poolAllocate, or any pool's allocate, gave for an object of `size` bytes.
void poolFree(void* p, size_t size) noexcept;

// T's own pool. Constant-initialized, so reaching it costs no guard.
template <class T>
BlockPool& poolFor() {
    static_assert(alignof(T) <= BlockPool::kAlign, "pooled types align to at most 64 bytes");
    static constinit BlockPool pool(sizeof(T));
    return pool;
}

}  // namespace eng
