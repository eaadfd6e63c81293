/*
 * Replaces the program's global operator new and delete so that allocations pass through one
 * function, allocate(), which raises a shared counter while counting is on. start() zeroes the
 * counter before switching counting on, and stop() switches it off and returns the total. With
 * GS_ALLOC_COUNTER_DISABLED defined the replacements are left out, so the count stays at 0.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
[[maybe_unused]] std::atomic<bool> g_on{false};
std::atomic<size_t> g_count{0};

#ifndef GS_ALLOC_COUNTER_DISABLED
void* allocate(size_t size, size_t align) {
    if (g_on.load(std::memory_order_relaxed)) g_count.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure below.
    if (size == 0) size = 1;
    // The size is rounded up to a multiple of the alignment for aligned_alloc: 40 bytes at
    // alignment 32 become 64.
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
#endif
}  // namespace

namespace alloc_counter {
bool available() {
#ifdef GS_ALLOC_COUNTER_DISABLED
    return false;
#else
    return true;
#endif
}
void start() {
    g_count.store(0);
    g_on.store(true);
}
size_t stop() {
    g_on.store(false);
    return g_count.load();
}
size_t Scope::count() const { return g_count.load(); }
}  // namespace alloc_counter

#ifndef GS_ALLOC_COUNTER_DISABLED
void* operator new(size_t size) { return allocate(size, alignof(std::max_align_t)); }
void* operator new[](size_t size) { return allocate(size, alignof(std::max_align_t)); }
void* operator new(size_t size, std::align_val_t a) { return allocate(size, static_cast<size_t>(a)); }
void* operator new[](size_t size, std::align_val_t a) { return allocate(size, static_cast<size_t>(a)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    // This operator is noexcept, so a bad_alloc that escaped it would end the program.
    try {
        return allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
// free() accepts memory from both malloc and aligned_alloc, so each form of delete can use it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
#endif
