#include "platform/base/slot_table.h"

namespace eng {

namespace {
// One counter for every table of every world: what makes a handle kept from
// an earlier world, or taken from another table, miss instead of resolving.
uint32_t g_nextGeneration = 1;
}  // namespace

uint32_t newSlotGeneration() {
    if (g_nextGeneration == 0) g_nextGeneration = 1;  // 0 marks a free slot
    return g_nextGeneration++;
}

uint32_t nextSlotGeneration() { return g_nextGeneration == 0 ? 1 : g_nextGeneration; }

}  // namespace eng
