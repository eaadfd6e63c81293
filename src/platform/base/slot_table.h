#pragma once
// A slot table: objects kept by index in one array, with a free list and a
// generation per slot, so that an (index, generation) pair names one object
// and reads as absent once that object is gone, even after its slot is reused.
// The world's entities and components, the 3D bodies and colliders, the 2D
// shapes and the tweens all live in one.
//
// Generations come from one counter shared by every table in the process, so
// a generation never repeats (until 2^32 - 1 of them have been handed out)
// and a stale pair from one table cannot name an object of another, such as
// a later world's. A free slot has generation 0, which no object ever gets.
//
// Entries are stored in place, value and generation side by side: a look-up
// by handle, the hot path, touches one cache line. A free slot's index is
// reused before the array grows, the most recently freed first, so that a
// sequence of inserts and erases always lays objects out the same way.
#include <cassert>
#include <cstdint>
#include <vector>

namespace eng {

// A new generation, never 0, different from every other the process has
// handed out (until the 32-bit counter wraps, after 2^32 - 1 of them).
uint32_t newSlotGeneration();
// The generation newSlotGeneration() hands out next. Generations rise, so a
// slot whose generation is at least this value was filled after this call.
uint32_t nextSlotGeneration();

template <class T>
class SlotTable {
public:
    struct Id {
        uint32_t index = 0;
        uint32_t generation = 0;
    };

    // Fills a free slot (or a new one at the end) and gives it a new
    // generation. Its value is a default-made T. May allocate (when it grows).
    Id insert() {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
            // The free list never holds more than every slot: growing it with
            // the table keeps erase (a destroy in a steady frame) from allocating.
            if (free_.capacity() < entries_.capacity()) free_.reserve(entries_.capacity());
        }
        Entry& e = entries_[index];
        e.generation = newSlotGeneration();
        ++live_;
        return Id{index, e.generation};
    }

    // Frees a live slot: its value is replaced by a default-made T (so what
    // it held is released now) and every pair naming it reads as absent.
    // Never allocates.
    void erase(uint32_t index) {
        assert(isLive(index) && "erase of a free or unknown slot");
        Entry& e = entries_[index];
        e.value = T{};
        e.generation = 0;
        free_.push_back(index);
        --live_;
    }

    // The live object named by (index, generation), or nullptr: a free slot,
    // a stale generation, generation 0 and an index past the end all give null.
    T* find(uint32_t index, uint32_t generation) {
        if (index >= entries_.size() || generation == 0) return nullptr;
        Entry& e = entries_[index];
        return e.generation == generation ? &e.value : nullptr;
    }
    const T* find(uint32_t index, uint32_t generation) const {
        return const_cast<SlotTable*>(this)->find(index, generation);
    }

    // By index, for walking the table (0 to size()) and for owners that keep
    // only the index of their slot. A free slot holds a default-made T.
    T& operator[](uint32_t index) {
        assert(index < entries_.size() && "slot index out of range");
        return entries_[index].value;
    }
    const T& operator[](uint32_t index) const {
        assert(index < entries_.size() && "slot index out of range");
        return entries_[index].value;
    }
    bool isLive(uint32_t index) const { return index < entries_.size() && entries_[index].generation != 0; }
    // 0 for a free slot.
    uint32_t generation(uint32_t index) const {
        assert(index < entries_.size() && "slot index out of range");
        return entries_[index].generation;
    }

    // Slots, live and free: the bound for walking the table.
    uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }
    uint32_t liveCount() const { return live_; }

private:
    struct Entry {
        T value{};
        uint32_t generation = 0;
    };
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    uint32_t live_ = 0;
};

}  // namespace eng
