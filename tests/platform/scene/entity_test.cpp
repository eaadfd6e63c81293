// World transforms are kept between reads: after any change to an entity's or
// an ancestor's local transform or parent, every descendant reads what
// composing through the parents from scratch gives, to the bit.
#include "platform/scene/entity.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/scene/world.h"

namespace gstest {
namespace {

using eng::Entity;
using eng::Quat;
using eng::Vec3;

struct Pose {
    Vec3 position, scale;
    Quat rotation;
};

// Composition from the local transforms alone, as reading used to do.
Pose composed(const Entity& e) {
    if (!e.parent()) return {e.localPosition(), e.localScale(), e.localRotation()};
    const Pose p = composed(*e.parent());
    return {p.position + p.rotation * (p.scale * e.localPosition()), p.scale * e.localScale(),
            p.rotation * e.localRotation()};
}

struct EditCase {
    const char* name;
    std::function<void(Entity& root, Entity& middle, Entity& leaf, Entity& other)> edit;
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
        eng::Mat4 m = glm::mat4_cast(want.rotation);
        m[0] *= want.scale.x;
        m[1] *= want.scale.y;
        m[2] *= want.scale.z;
        m[3] = eng::Vec4(want.position, 1.0f);
        EXPECT_EQ(e->localToWorldMatrix(), m);
    }
    EXPECT_NE(leaf.worldVersion(), leafVersion);
    const uint64_t after = leaf.worldVersion();
    (void)root.position();
    EXPECT_EQ(leaf.worldVersion(), after) << "reading changes nothing";
    const uint64_t read = world.transformEpoch();
    for (Entity* e : {&root, &middle, &leaf, &other}) (void)e->localToWorldMatrix();
    EXPECT_EQ(world.transformEpoch(), read) << "reading moves nothing";
}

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
                     m.setLocalPosition(Vec3(1, 1, 1));
                     r.setLocalPosition(Vec3(-3, 0, 0));
                 }},
        EditCase{"LeafWorldEuler", [](Entity&, Entity&, Entity& l, Entity&) { l.setEulerAngles(Vec3(5, 6, 7)); }},
        EditCase{"LeafToRootKeepingWorld", [](Entity&, Entity&, Entity& l, Entity&) { l.setParent(nullptr, true); }},
        EditCase{"MiddleUnderOther", [](Entity&, Entity& m, Entity&, Entity& o) { m.setParent(&o, false); }},
        EditCase{"MiddleUnderOtherKeepingWorld",
                 [](Entity&, Entity& m, Entity&, Entity& o) { m.setParent(&o, true); }}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gstest
