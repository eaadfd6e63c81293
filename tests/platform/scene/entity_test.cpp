// World transforms are kept between reads: after any change to an entity's or
// an ancestor's local transform or parent, every descendant reads what
// composing through the parents from scratch gives, to the bit.
#include "platform/scene/entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "platform/scene/world.h"

namespace gstest {
namespace {

using eng::Entity;
using eng::Quat;
using eng::Vec3;

// Checks the world transforms that entities keep against a second computation that never reads a
// kept value, along with the counters that tell caches of a change: worldVersion on an entity and
// transformEpoch on the world. The first test builds a chain of three entities with a fourth
// beside it, reads them all, applies one edit from a table and compares each entity with composed.
// The second writes to a parent and watches its child, to tell writes that must be ignored from
// writes that must count. Both sample the counters just before the write under test, so a
// difference can only come from that write.
struct Pose {
    Vec3 position, scale;
    Quat rotation;
};

// Composition from the local transforms alone, as reading used to do.
Pose composed(const Entity& e) {
    if (!e.parent()) return {e.localPosition(), e.localScale(), e.localRotation()};
    const Pose p = composed(*e.parent());
    // The parent's scale applies before its rotation: with root scale (2, 1, 0.5), middle's local
    // (-1, 0.5, 4) becomes (-2, 0.5, 2), which is then rotated and moved. The comparisons are
    // exact, so regrouping these products could change the rounding and fail the test.
    return {p.position + p.rotation * (p.scale * e.localPosition()), p.scale * e.localScale(),
            p.rotation * e.localRotation()};
}

struct EditCase {
    const char* name;
    std::function<void(Entity& root, Entity& middle, Entity& leaf, Entity& other)> edit;
    // googletest finds this by argument lookup and prints the name in place of the object's raw
    // bytes.
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class EntityWorldTransform : public testing::TestWithParam<EditCase> {};

TEST_P(EntityWorldTransform, EveryEntityReadsTheComposedTransformAfterAnEdit) {
    eng::World world;
    Entity& root = world.createEntity("Root");
    Entity& middle = world.createEntity("Middle");
    Entity& leaf = world.createEntity("Leaf");
    Entity& other = world.createEntity("Other");
    middle.setParent(&root, false);
    leaf.setParent(&middle, false);
    root.setLocalPosition(Vec3(1, 2, 3));
    root.setLocalEulerAngles(Vec3(10, 20, 30));
    // Unequal factors make a swap of scaling and rotating show up in the results.
    root.setLocalScale(Vec3(2, 1, 0.5f));
    middle.setLocalPosition(Vec3(-1, 0.5f, 4));
    middle.setLocalEulerAngles(Vec3(0, 45, 0));
    leaf.setLocalPosition(Vec3(0.25f, 0, -2));
    other.setLocalPosition(Vec3(5, 0, 0));
    other.setLocalEulerAngles(Vec3(0, 0, 90));
    // Read everything first, so that the edit meets kept transforms.
    for (Entity* e : {&root, &middle, &leaf, &other}) (void)e->localToWorldMatrix();
    const uint64_t leafVersion = leaf.worldVersion();
    const uint64_t epoch = world.transformEpoch();

    GetParam().edit(root, middle, leaf, other);
    EXPECT_NE(world.transformEpoch(), epoch) << "a cache over these entities must hear of the edit";

    for (Entity* e : {&root, &middle, &leaf, &other}) {
        SCOPED_TRACE(e->name());
        const Pose want = composed(*e);
        EXPECT_EQ(e->position(), want.position);
        EXPECT_EQ(e->rotation(), want.rotation);
        EXPECT_EQ(e->lossyScale(), want.scale);
        // Builds translation * rotation * scale by hand: glm matrices are indexed by column, so
        // each rotated axis is multiplied by its own scale factor and the fourth column holds the
        // position.
        eng::Mat4 m = glm::mat4_cast(want.rotation);
        m[0] *= want.scale.x;
        m[1] *= want.scale.y;
        m[2] *= want.scale.z;
        m[3] = eng::Vec4(want.position, 1.0f);
        EXPECT_EQ(e->localToWorldMatrix(), m);
    }
    // Holds for every row of the table, including those that edit only an ancestor and those that
    // reparent while keeping the world transform.
    EXPECT_NE(leaf.worldVersion(), leafVersion);
    const uint64_t after = leaf.worldVersion();
    (void)root.position();
    EXPECT_EQ(leaf.worldVersion(), after) << "reading changes nothing";
    const uint64_t read = world.transformEpoch();
    for (Entity* e : {&root, &middle, &leaf, &other}) (void)e->localToWorldMatrix();
    EXPECT_EQ(world.transformEpoch(), read) << "reading moves nothing";
}

// Rows that set a world value are still compared with what the stored local values compose to, not
// with the value requested, so rounding on the way to local space is no failure.
INSTANTIATE_TEST_SUITE_P(
    Entity, EntityWorldTransform,
    testing::Values(
        EditCase{"RootLocalPosition", [](Entity& r, Entity&, Entity&, Entity&) { r.setLocalPosition(Vec3(0, 9, 0)); }},
        EditCase{"RootLocalEuler", [](Entity& r, Entity&, Entity&, Entity&) { r.setLocalEulerAngles(Vec3(0, 90, 0)); }},
        EditCase{"RootWorldRotation",
                 [](Entity& r, Entity&, Entity&, Entity&) { r.setRotation(Quat(Vec3(0.3f, 0, 0))); }},
        EditCase{"MiddleLocalScale", [](Entity&, Entity& m, Entity&, Entity&) { m.setLocalScale(Vec3(3)); }},
        EditCase{"MiddleWorldPosition", [](Entity&, Entity& m, Entity&, Entity&) { m.setPosition(Vec3(7, 7, 7)); }},
        EditCase{"MiddleThenRootInOneGo",
                 [](Entity& r, Entity& m, Entity&, Entity&) {
                     // No read comes between the two writes, so the second one meets descendants
                     // whose kept transforms are already out of date.
                     m.setLocalPosition(Vec3(1, 1, 1));
                     r.setLocalPosition(Vec3(-3, 0, 0));
                 }},
        EditCase{"LeafWorldEuler", [](Entity&, Entity&, Entity& l, Entity&) { l.setEulerAngles(Vec3(5, 6, 7)); }},
        EditCase{"LeafToRootKeepingWorld", [](Entity&, Entity&, Entity& l, Entity&) { l.setParent(nullptr, true); }},
        EditCase{"MiddleUnderOther", [](Entity&, Entity& m, Entity&, Entity& o) { m.setParent(&o, false); }},
        EditCase{"MiddleUnderOtherKeepingWorld",
                 [](Entity&, Entity& m, Entity&, Entity& o) { m.setParent(&o, true); }}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Models at rest and bodies that did not turn write the values their entities
// already hold each frame; those writes must leave every kept transform, and
// what caches over them see, as it was. A write that differs only in the sign
// of a zero still differs (it is what gets stored and saved).
TEST(EntityLocalWrites, TheValueAlreadyHeldChangesNothingAndAnyOtherBitsDo) {
    struct Write {
        const char* name;
        std::function<void(Entity&)> same, signOfZero;
    };
    // The first letter of each name selects the component checked at the end of the loop, so a new
    // row needs a matching branch there.
    const Write writes[] = {
        {"position", [](Entity& e) { e.setLocalPosition(Vec3(0, 1, 2)); },
         [](Entity& e) { e.setLocalPosition(Vec3(-0.0f, 1, 2)); }},
        {"rotation", [](Entity& e) { e.setLocalRotation(Quat(1, 0, 0, 0)); },
         [](Entity& e) { e.setLocalRotation(Quat(1, -0.0f, 0, 0)); }},
        {"scale", [](Entity& e) { e.setLocalScale(Vec3(2, 0, 2)); },
         [](Entity& e) { e.setLocalScale(Vec3(2, -0.0f, 2)); }},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        eng::World world;
        Entity& parent = world.createEntity("Parent");
        Entity& child = world.createEntity("Child");
        child.setParent(&parent, false);
        child.setLocalPosition(Vec3(1, 0, 0));
        // This first write may be a real change; it only makes sure the value is held before the
        // counters are sampled.
        w.same(parent);
        const uint64_t parentVersion = parent.worldVersion();
        const uint64_t childVersion = child.worldVersion();
        const uint64_t epoch = world.transformEpoch();

        w.same(parent);
        EXPECT_EQ(world.transformEpoch(), epoch);
        EXPECT_EQ(parent.worldVersion(), parentVersion);
        EXPECT_EQ(child.worldVersion(), childVersion) << "the child's kept transform is still good";

        // -0.0f == 0.0f is true, so a setter that compared with == would drop this write.
        w.signOfZero(parent);
        EXPECT_NE(world.transformEpoch(), epoch);
        EXPECT_NE(child.worldVersion(), childVersion);
        const Pose want = composed(child);
        EXPECT_EQ(child.position(), want.position);
        EXPECT_EQ(child.lossyScale(), want.scale);
        // Picks the component whose zero changed sign. Quat's constructor takes w first, so the
        // second argument in the table is x.
        const float stored = w.name[0] == 'p' ? parent.localPosition().x
                             : w.name[0] == 'r' ? parent.localRotation().x
                                                : parent.localScale().y;
        EXPECT_TRUE(std::signbit(stored)) << "the -0 is what the entity holds now";
    }
}

}  // namespace
}  // namespace gstest
