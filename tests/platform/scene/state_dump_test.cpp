/*
 * Pins down the JSON snapshot of a world, including key order, entity order and how awkward values
 * are written. The fixture builds one small tree that contains the special cases, among them a
 * NaN, an inactive entity, an unregistered component and destroyed objects. The tests dump it in
 * memory, or write it to a file and parse it back. Expected numbers follow from the transforms set
 * in the fixture, so the two must be changed together.
 */
#include "platform/scene/state_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "common/test_components.h"
#include "platform/scene/world.h"

namespace gstest {
namespace {

using eng::Entity;
using eng::World;
using json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// The ordered JSON type keeps keys in insertion order, so comparing this list checks the order of
// the keys as well as their presence.
Keys keysOf(const json& o) {
    Keys k;
    for (auto it = o.begin(); it != o.end(); ++it) k.push_back(it.key());
    return k;
}

// The size is asserted first so that the loop cannot index past the array. A failed ASSERT leaves
// this helper but not the calling test, which goes on with its next check.
void expectFloats(const json& a, std::vector<float> expected) {
    ASSERT_TRUE(a.is_array()) << a;
    ASSERT_EQ(a.size(), expected.size()) << a;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(a[i].get<float>(), expected[i], 1e-4f) << a;
}

// A component type that was never registered.
class Unlisted : public eng::Component {};

// Builds Level > Ghosts > Ghost (2) with a separate root called Second, and clears the shared test
// state before and after.
class StateDumpTest : public testing::Test {
protected:
    void SetUp() override {
        registerTestComponents();
        resetTestState();
        Entity& level = world.createEntity("Level");
        level.setLocalPosition({1, 0, 0});
        level.setLocalScale({2, 2, 2});
        level.addComponent<Recorder>("level");
        Entity& ghosts = world.createEntity("Ghosts");
        ghosts.setParent(&level, false);
        ghosts.setLocalEulerAngles({0, 90, 0});
        Entity& ghost = world.createEntity("Ghost (2)");
        // With false the child keeps its local values instead of being adjusted to stay put in the
        // world: its local scale remains 1, and under Level it ends up with a world scale of 2.
        ghost.setParent(&ghosts, false);
        ghost.setLocalPosition({0, 0, 1});
        ghost.setTag("Ghost");
        FieldBag& bag = ghost.addComponent<FieldBag>();
        bag.mode = TestMode::Chase;
        bag.list = {4, 5};
        bag.target = eng::Ref<Entity>(&level);
        bag.buddy = eng::Ref<Recorder>(level.getComponent<Recorder>());
        // NaN has no JSON form, so this value forces the dump to choose a substitute, which the
        // test expects to be null.
        bag.speed = std::numeric_limits<float>::quiet_NaN();
        ghost.setActive(false);
        Entity& second = world.createEntity("Second");
        second.addComponent<Quiet>().setEnabled(false);
        second.addComponent<Unlisted>();
        // Adds and removes a second Quiet at once, so a dump that still listed destroyed
        // components would show three entries on Second instead of two.
        world.destroyImmediate(second.addComponent<Quiet>());
        world.destroyImmediate(world.createEntity("Gone"));
    }
    void TearDown() override { resetTestState(); }

    World world;
};

TEST_F(StateDumpTest, SnapshotHasTheDocumentedShape) {
    // The frame number is supplied by the caller and written as given; no frame has been run in
    // this world.
    const json dump = eng::dumpWorld(world, 42);
    EXPECT_EQ(keysOf(dump), (Keys{"frame", "entities"}));
    EXPECT_EQ(dump["frame"], 42);

    const json& entities = dump["entities"];
    ASSERT_TRUE(entities.is_array());
    Keys paths;
    for (const auto& e : entities) {
        EXPECT_EQ(keysOf(e), (Keys{"path", "name", "tag", "active", "position", "rotation", "scale", "components"}));
        paths.push_back(e["path"]);
    }
    // Hierarchy order, destroyed entities left out.
    EXPECT_EQ(paths, (Keys{"Level", "Level/Ghosts", "Level/Ghosts/Ghost (2)", "Second"}));

    const json& ghost = entities[2];
    EXPECT_EQ(ghost["name"], "Ghost (2)");
    EXPECT_EQ(ghost["tag"], "Ghost");
    EXPECT_EQ(ghost["active"], false);
    EXPECT_EQ(entities[1]["active"], true);
    // World placement: (1, 0, 0) + yaw 90 turns the child's (0, 0, 1), scaled by 2, onto +x.
    expectFloats(ghost["position"], {3, 0, 0});
    // A yaw of 90 degrees as a quaternion in x, y, z, w order is (0, sin 45, 0, cos 45), and both
    // values are about 0.7071. The ghost has no rotation of its own, so this is inherited from
    // Ghosts.
    expectFloats(ghost["rotation"], {0, 0.70710678f, 0, 0.70710678f});
    expectFloats(ghost["scale"], {2, 2, 2});

    ASSERT_EQ(ghost["components"].size(), 1u);
    const json& bag = ghost["components"][0];
    EXPECT_EQ(bag["type"], "TestFieldBag");
    // FieldBag also has a validatedCount member, but it is not in the expected keys: a member that
    // is not registered stays out of the dump.
    const json& fields = bag["fields"];
    // Every registered field, in declaration order, references as entity paths.
    EXPECT_EQ(keysOf(fields), (Keys{"count", "speed", "flag", "title", "offset", "turn", "tint", "mode", "list",
                                    "target", "buddy", "prefab", "settings", "settingsAgain"}));
    EXPECT_EQ(fields["count"], 7);
    EXPECT_TRUE(fields["speed"].is_null());  // JSON has no NaN
    EXPECT_EQ(fields["mode"], "Chase");
    EXPECT_EQ(fields["list"], json::array({4, 5}));
    EXPECT_EQ(fields["target"], "Level");
    // A reference to a component is written as the path of the entity that carries it, so buddy
    // reads the same as target although one points to a Recorder and the other to an Entity.
    EXPECT_EQ(fields["buddy"], "Level");
    EXPECT_TRUE(fields["prefab"].is_null());
    EXPECT_TRUE(fields["settings"].is_null());
    expectFloats(fields["turn"], {0, 0, 0, 1});
    expectFloats(fields["tint"], {1, 1, 1, 1});

    const json& level = entities[0]["components"];
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0]["type"], "TestRecorder");
    EXPECT_EQ(level[0]["fields"], json({{"label", "level"}}));

    const json& second = entities[3]["components"];
    ASSERT_EQ(second.size(), 2u);  // the destroyed Quiet is left out
    EXPECT_EQ(second[0]["type"], "TestQuiet");
    EXPECT_EQ(second[0]["enabled"], false);
    // An unregistered type has no name or field list to write, yet it still gets an entry with a
    // placeholder type and empty fields, so the dump does not hide that it exists.
    EXPECT_EQ(second[1]["type"], "(unregistered)");
    EXPECT_EQ(second[1]["fields"], json::object());
}

// The reference is set while the entity is alive and the entity is destroyed afterwards, so the
// dump has to notice that the target is gone and must not try to build its path.
TEST_F(StateDumpTest, ReferenceToADestroyedEntityIsWrittenAsNull) {
    Entity& doomed = world.createEntity("Doomed");
    FieldBag& bag = world.findEntity("Level")->addComponent<FieldBag>();
    bag.target = eng::Ref<Entity>(&doomed);
    world.destroyImmediate(doomed);
    const json dump = eng::dumpWorld(world, 0);
    // Index 1 because Level already carries the Recorder from the fixture, and the new FieldBag
    // comes after it.
    EXPECT_TRUE(dump["entities"][0]["components"][1]["fields"]["target"].is_null());
}

// Comparing with a fresh dump works even though the fixture holds a NaN: both sides store null for
// it, whereas two NaN values would not compare equal.
TEST_F(StateDumpTest, WrittenFileReadsBackAsTheSnapshot) {
    const std::string path = testing::TempDir() + "state_dump_test.json";
    std::string error;
    ASSERT_TRUE(eng::writeDump(world, 7, path, error)) << error;
    std::ifstream in(path);
    const json back = json::parse(in);
    EXPECT_EQ(back, eng::dumpWorld(world, 7));
    std::remove(path.c_str());

    // The directory does not exist, so opening the file fails. Failure is reported by the return
    // value and a text that names the path, not by an exception.
    EXPECT_FALSE(eng::writeDump(world, 7, "/nonexistent/dir/dump.json", error));
    EXPECT_NE(error.find("/nonexistent/dir/dump.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace gstest
