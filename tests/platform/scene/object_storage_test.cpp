// Entities and components live in pooled storage (platform/base/block_pool.h):
// a type's objects made one after another sit side by side whatever else is
// made between them, and a destroyed object's block goes to the next of its kind.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace gstest {
namespace {

using eng::Component;
using eng::Entity;
using eng::World;

// Types of this test alone, so that their pools start empty.
struct Small : Component {
    int value = 0;
};
struct Bigger : Component {
    char bytes[300] = {};
};

bool aligned64(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }
intptr_t gap(const void* a, const void* b) {
    return reinterpret_cast<intptr_t>(b) - reinterpret_cast<intptr_t>(a);
}

TEST(ObjectStorage, EachTypesObjectsSitSideBySideAndADestroyedOnesBlocksGoToTheNext) {
    World world;
    Entity& a = world.createEntity("A");
    Small& a1 = a.addComponent<Small>();
    Bigger& a2 = a.addComponent<Bigger>();
    Entity& b = world.createEntity("B");
    Small& b1 = b.addComponent<Small>();
    Bigger& b2 = b.addComponent<Bigger>();
    // And as a scene's loader builds them, by type.
    Component& b3 = world.addComponentOfType(b, eng::detail::componentEntry<Small>());
    for (const void* p : {static_cast<const void*>(&a), static_cast<const void*>(&a1),
                          static_cast<const void*>(&a2), static_cast<const void*>(&b3)})
        EXPECT_TRUE(aligned64(p));
    if (!eng::kBlockPooling) GTEST_SKIP() << "plain operator new under the sanitizer";

    EXPECT_EQ(gap(&a1, &b1), 64);
    EXPECT_EQ(gap(&b1, &b3), 64);
    EXPECT_EQ(gap(&a2, &b2), static_cast<intptr_t>(eng::poolFor<Bigger>().blockBytes()));

    const void* oldEntity = &b;
    const void* oldSmalls[] = {&b1, &b3};
    world.destroy(b);
    world.runFrame(0.02f);  // the graveyard is released at the end of the frame
    Entity& c = world.createEntity("C");
    EXPECT_EQ(static_cast<const void*>(&c), oldEntity);
    const void* reused = &c.addComponent<Small>();
    EXPECT_TRUE(reused == oldSmalls[0] || reused == oldSmalls[1]) << "a freed block before the chunk's rest";
}

}  // namespace
}  // namespace gstest
