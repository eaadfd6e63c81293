/*
 * Checks that an id, made of an index and a generation, finds its object only while that object
 * lives. insert takes a freed slot before growing the table and gives it a new generation, and
 * erase sets the slot's generation to 0, so an old id no longer matches. Elements are shared_ptr
 * because a null pointer and a use count show when a slot's value is reset.
 */
#include "platform/base/slot_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace gstest {
namespace {

using Table = eng::SlotTable<std::shared_ptr<int>>;

TEST(SlotTable, AnErasedObjectsIdStaysAbsentAfterItsSlotIsReused) {
    Table t;
    const Table::Id a = t.insert();
    *t.find(a.index, a.generation) = std::make_shared<int>(1);
    const Table::Id b = t.insert();
    EXPECT_NE(a.generation, 0u);
    EXPECT_NE(a.generation, b.generation);
    EXPECT_EQ(t.liveCount(), 2u);

    t.erase(a.index);
    EXPECT_EQ(t.find(a.index, a.generation), nullptr);
    EXPECT_FALSE(t.isLive(a.index));
    EXPECT_EQ(t.generation(a.index), 0u);

    const Table::Id c = t.insert();
    EXPECT_EQ(c.index, a.index);
    EXPECT_EQ(t.find(a.index, a.generation), nullptr);
    ASSERT_NE(t.find(c.index, c.generation), nullptr);
    // find returns a pointer to the stored shared_ptr, so the line above checks that the slot was
    // found and this one that the value in it is null, not the 1 stored earlier.
    EXPECT_EQ(*t.find(c.index, c.generation), nullptr) << "a reused slot starts from a default value";
    EXPECT_NE(t.find(b.index, b.generation), nullptr);
    EXPECT_EQ(t.liveCount(), 2u);
}

// A free slot stores generation 0, so a plain comparison would match a lookup for 0; it must be
// refused all the same. size() is one past the last index, and a once valid generation does not
// help there.
TEST(SlotTable, GenerationZeroAndIndexesPastTheEndFindNothing) {
    Table t;
    const Table::Id a = t.insert();
    t.insert();
    t.erase(a.index);  // a free slot has generation 0
    EXPECT_EQ(t.find(a.index, 0), nullptr);
    EXPECT_EQ(t.find(t.size(), a.generation), nullptr);
    EXPECT_FALSE(t.isLive(t.size()));
}

TEST(SlotTable, EraseReleasesWhatTheSlotHeldAtOnce) {
    Table t;
    const Table::Id a = t.insert();
    auto held = std::make_shared<int>(7);
    t[a.index] = held;
    // Two owners: held and the copy in the slot.
    ASSERT_EQ(held.use_count(), 2);
    t.erase(a.index);
    EXPECT_EQ(held.use_count(), 1);
}

// Objects are walked by index, so the order of reuse decides the order of the walk.
TEST(SlotTable, FreedSlotsAreReusedMostRecentFirstBeforeTheTableGrows) {
    Table t;
    std::vector<Table::Id> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(t.insert());
    // Slot 1 is freed before slot 3, so the inserts give 3, then 1, and only then the new index 4.
    t.erase(ids[1].index);
    t.erase(ids[3].index);
    EXPECT_EQ(t.insert().index, ids[3].index);
    EXPECT_EQ(t.insert().index, ids[1].index);
    EXPECT_EQ(t.insert().index, 4u);
    EXPECT_EQ(t.size(), 5u);
}

// One counter serves every table: an id kept from one table (an earlier
// world's) never names the object at the same index of another.
TEST(SlotTable, GenerationsAreSharedByEveryTableAndRise) {
    const uint32_t mark = eng::nextSlotGeneration();
    Table first;
    const Table::Id old = first.insert();
    // A different element type on purpose: a counter kept as a static member of the template would
    // be separate for each type, and the order checked below would not be assured.
    eng::SlotTable<int> other;
    const auto between = other.insert();
    Table second;
    const Table::Id fresh = second.insert();
    // Both ids have the same index, so the generation alone keeps old from finding the object in
    // second.
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_EQ(second.find(old.index, old.generation), nullptr);
    EXPECT_GE(old.generation, mark);
    EXPECT_GT(between.generation, old.generation);
    EXPECT_GT(fresh.generation, between.generation);
    EXPECT_GT(eng::nextSlotGeneration(), fresh.generation);
}

}  // namespace
}  // namespace gstest
