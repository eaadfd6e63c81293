#pragma once
// Counts heap allocations made through operator new while counting is on.
// Linked into the test and benchmark programs only (it replaces the global
// operator new and delete of the program).
#include <cstddef>

namespace alloc_counter {

// False in sanitizer builds, where the sanitizer's allocator must stay in place.
bool available();
void start();
// Stops counting and returns the allocations made since start().
size_t stop();

// Counts for the lifetime of the object.
class Scope {
public:
    Scope() { start(); }
    ~Scope() { stop(); }
    size_t count() const;
};

}  // namespace alloc_counter
