/*
 * Checks that JSON scene text becomes live entities, and that bad data is refused with an error
 * precise enough to find the mistake. The good path loads a fixture scene into a World and
 * inspects the resulting tree, then reads the shared hook log to prove the order of creation. The
 * bad paths skip the World: scene text or a file goes straight to validation, and the text of the
 * caught DataError is compared. Two parameterised suites feed those paths, one matching parts of a
 * message and one matching the whole message. The hook log outlives a single test, so the fixture
 * resets it on both sides.
 */
#include "platform/scene/scene_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/test_components.h"
#include "platform/scene/data_error.h"
#include "platform/scene/world.h"

namespace gstest {
namespace {

using eng::Entity;
using eng::World;
using Lines = std::vector<std::string>;

// Compares component by component with a tolerance of 0.0001, because rotations and parent scaling
// pass through float arithmetic and rarely land on exact values.
void expectNear(eng::Vec3 actual, eng::Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class SceneLoaderTest : public testing::Test {
protected:
    // Component types have to be registered before a scene can name them by string, so this runs
    // ahead of every load. The reset clears what an earlier test may have left in the shared log.
    void SetUp() override {
        registerTestComponents();
        resetTestState();
    }
    void TearDown() override { resetTestState(); }

    // Declared before the world on purpose: members are destroyed in reverse order, so the fixture
    // assets are still there while the world is torn down.
    FixtureAssets assets;
    World world;
};

TEST_F(SceneLoaderTest, GoodSceneBuildsEntitiesFieldsReferencesAndTemplateCopies) {
    world.setSceneList({"scenes/good.json"});
    // The argument is an index into the list set just above, so 0 picks scenes/good.json.
    world.loadSceneNow(0);

    // An ASSERT rather than an EXPECT, because the lines below index roots 0 and 1 and would read
    // past the end of a shorter list.
    ASSERT_EQ(world.roots().size(), 2u);
    Entity& level = *world.roots()[0];
    EXPECT_EQ(level.name(), "Level");
    EXPECT_EQ(level.tag(), "Respawn");
    EXPECT_EQ(level.layer(), 3);
    expectNear(level.position(), {1, 2, 3});
    // A yaw of 90 degrees turns the forward axis from +z onto +x.
    expectNear(level.forward(), {1, 0, 0});  // Euler [0, 90, 0]
    expectNear(level.lossyScale(), {2, 2, 2});

    const FieldBag& bag = *level.getComponent<FieldBag>();
    EXPECT_EQ(bag.count, 3);
    EXPECT_FLOAT_EQ(bag.speed, 2.5f);
    EXPECT_TRUE(bag.flag);
    EXPECT_EQ(bag.title, "hello");
    expectNear(bag.offset, {1, 0, -1});
    // The length of [0, 0, 0, 2] is 2, so dividing by it gives w = 2 / 2 = 1.
    EXPECT_FLOAT_EQ(bag.turn.w, 1.0f);  // [0, 0, 0, 2] is normalised
    // The expected alpha is written as a fraction of a byte, 128 / 255, which is about 0.502.
    EXPECT_EQ(bag.tint, (eng::Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(bag.mode, TestMode::Chase);
    EXPECT_EQ(bag.list, (std::vector<int>{1, 2, 3}));
    // References resolve to entities anywhere in the file, inactive ones too.
    Entity* ghost2 = level.find("Ghosts/Ghost (2)");
    // Stops the test here if the path lookup failed, since the following lines dereference the
    // pointer.
    ASSERT_NE(ghost2, nullptr);
    EXPECT_FALSE(ghost2->activeInHierarchy());
    // Compares addresses, not names, so a reference that resolved to a different entity with the
    // same name would fail.
    EXPECT_EQ(bag.target.get(), ghost2);
    EXPECT_EQ(bag.buddy.get(), level.getComponent<Recorder>());
    // A prefab reference carries a name and a path: the name comes from inside the template, while
    // the path is the file it was read from.
    ASSERT_TRUE(bag.prefab);
    EXPECT_EQ(bag.prefab.name(), "Coin");
    EXPECT_EQ(bag.prefab.path(), "templates/coin.json");
    ASSERT_TRUE(bag.settings);
    EXPECT_EQ(bag.settings->power, 9);
    EXPECT_EQ(bag.settings->title, "strong");
    EXPECT_EQ(bag.settings, bag.settingsAgain);  // one file, one shared asset
    EXPECT_EQ(bag.validatedCount, 3);            // validation saw the loaded values

    // A template copy takes the template's name unless given one; other keys override.
    Entity* coin = level.find("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->tag(), "Coin");
    // The position is local because the copy sits under Level, whose own offset and scale of 2
    // would otherwise show up in the numbers.
    expectNear(coin->localPosition(), {0, 5, 0});
    Entity* renamed = level.find("Renamed");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->tag(), "Bonus");
    expectNear(renamed->localPosition(), {0, 0, 1});
    // References inside a template point into each copy.
    EXPECT_EQ(renamed->find("Shine")->getComponent<FieldBag>()->target.get(), renamed);
    // Together with the check on the other copy, this shows that the two Shine children do not
    // share one target: a reference left pointing at the first copy built would fail one of the
    // two.
    EXPECT_EQ(coin->find("Shine")->getComponent<FieldBag>()->target.get(), coin);

    // Missing fields keep the component's defaults; "enabled" is honoured.
    const FieldBag& plain = *world.roots()[1]->getComponent<FieldBag>();
    // The values 7 and "untitled" come from the component type itself, not from the scene, so
    // changing those defaults means changing this test.
    EXPECT_EQ(plain.count, 7);
    EXPECT_EQ(plain.title, "untitled");
    EXPECT_FALSE(plain.target);
    EXPECT_FALSE(plain.settings);
    EXPECT_FALSE(plain.enabled());

    // Creation hooks run once the whole file is built and validated, in file order.
    const auto& log = hookLog();
    // The log also holds OnValidate and other entries, so the Awake lines are picked out before
    // their order is compared. Two coin.Awake entries are expected, one for each copy of the
    // template.
    Lines awakes;
    for (const auto& l : log)
        if (l.ends_with(".Awake")) awakes.push_back(l);
    EXPECT_EQ(awakes, (Lines{"level.Awake", "coin.Awake", "coin.Awake", "second.Awake"}));
    // Searching from the back finds the last validation entry. On a reverse iterator, subtracting
    // one moves forward in time, so lastValidate - 1 is the entry logged straight after it.
    // Finding level.Awake there means that no Awake slipped in between and the first creation hook
    // came directly after the last validation.
    const auto lastValidate = std::find(log.rbegin(), log.rend(), "second.OnValidate");
    ASSERT_NE(lastValidate, log.rend());
    EXPECT_EQ(*(lastValidate - 1), "level.Awake");
}

// Validation takes a file name and no world, so success shows up as the absence of effects: no
// exception, no roots and no Awake lines. Other entries, such as those from OnValidate, are
// allowed in the log.
TEST_F(SceneLoaderTest, ValidatingAFileBuildsNothingAndRunsNoHooks) {
    EXPECT_NO_THROW(eng::validateSceneFile("scenes/good.json"));
    EXPECT_TRUE(world.roots().empty());
    for (const auto& l : hookLog()) EXPECT_FALSE(l.ends_with(".Awake")) << l;
}

// The error has to reach the caller of loadSceneNow as a DataError; a load that logged the problem
// and carried on would fail here.
TEST_F(SceneLoaderTest, BadSceneStopsTheLoadBeforeAnyFrame) {
    world.setSceneList({"scenes/broken.json"});
    EXPECT_THROW(world.loadSceneNow(0), eng::DataError);
}

// ---- bad data ------------------------------------------------------------------------

struct BadCase {
    // Becomes part of the test's name unchanged, so it must be unique in the suite and use only
    // letters, digits and underscores.
    const char* name;
    const char* file;  // the scene file named in errors
    const char* text;  // the scene, or nullptr to read `file` from the fixtures
    Lines expected;    // parts the one-line error must contain
};

// GoogleTest finds this overload by the argument's type and uses it in failure output; without it
// the struct would be shown as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SceneLoaderBadDataTest : public SceneLoaderTest, public testing::WithParamInterface<BadCase> {};

// Catches the exception by hand instead of using EXPECT_THROW because the message itself is under
// test. An empty message afterwards means that nothing was thrown. An exception of another type is
// not caught here and fails the test.
TEST_P(SceneLoaderBadDataTest, ErrorNamesFileEntityAndField) {
    const BadCase& c = GetParam();
    std::string message;
    try {
        // A null text selects the fixture file; otherwise the file name is just the label under
        // which the text is reported.
        if (c.text)
            eng::validateSceneText(c.file, c.text);
        else
            eng::validateSceneFile(c.file);
    } catch (const eng::DataError& e) {
        message = e.what();
    }
    ASSERT_FALSE(message.empty()) << "no error for " << c.name;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // Each part may sit anywhere in the message, so the wording between parts can change without
    // breaking the case, and the order of the parts is not checked.
    for (const auto& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
}

// A scene with one root "Root" holding `inner` (entity keys) as written.
#define ROOT(inner) "{\"entities\": [{\"name\": \"Root\"" inner "}]}"
// Both macros work by joining adjacent string literals, so arguments must be literals, and what
// goes into ROOT has to begin with a comma because it follows the name key. BAG("\"count\": 1")
// becomes {"entities": [{"name": "Root", "components": [{"type": "TestFieldBag", "fields":
// {"count": 1}}]}]}.
#define BAG(fields) ROOT(", \"components\": [{\"type\": \"TestFieldBag\", \"fields\": {" fields "}}]")

// Handed over together with in-memory text. Errors quote it as the file at fault, or after
// "referenced from" when the fault lies in a template or asset that the text names.
const char* const kBad = "scenes/bad.json";

// Cases differ in how deep the fault lies. In [1, 2.5] the second element is not whole, and
// counting from zero gives field "list[1]". When the fault sits in another file, the message has
// to name that file and its own entity path, plus the scene, entity and field that led there:
// templates/bad_field.json with "Bad/Inner", then scenes/bad.json with "Root" and "template". An
// unnamed template copy still needs a path, so it borrows the template's name and gives
// "Root/Coin/Extra".
INSTANTIATE_TEST_SUITE_P(
    SceneLoaderBadData, SceneLoaderBadDataTest,
    testing::Values(
        BadCase{"UnknownComponent", kBad,
                ROOT(", \"children\": [{\"name\": \"Arm\", \"components\": [{\"type\": \"NoSuchThing\"}]}]"),
                {"scenes/bad.json", "entity \"Root/Arm\"", "field \"components[0]\"",
                 "unknown component type \"NoSuchThing\""}},
        BadCase{"UnknownField", kBad, BAG("\"cuont\": 1"),
                {"scenes/bad.json", "entity \"Root\"", "component TestFieldBag", "field \"cuont\"", "unknown field"}},
        BadCase{"UnknownEntityKey", kBad, ROOT(", \"colour\": \"red\""),
                {"scenes/bad.json", "entity \"Root\"", "field \"colour\"", "unknown key"}},
        BadCase{"WrongType", kBad, BAG("\"count\": \"three\""),
                {"entity \"Root\"", "field \"count\"", "expected a whole number, found a string"}},
        BadCase{"WrongTypeInList", kBad, BAG("\"list\": [1, 2.5]"),
                {"entity \"Root\"", "field \"list[1]\"", "expected a whole number"}},
        BadCase{"WrongVectorShape", kBad, BAG("\"offset\": [1, 2]"), {"field \"offset\"", "expected [x, y, z]"}},
        BadCase{"UnknownEnumValue", kBad, BAG("\"mode\": \"Run\""),
                {"field \"mode\"", "unknown value \"Run\" (expected one of Idle, Chase, Flee)"}},
        BadCase{"MissingReference", kBad, BAG("\"target\": \"Root/Nowhere\""),
                {"scenes/bad.json", "entity \"Root\"", "component TestFieldBag", "field \"target\"",
                 "no entity at path \"Root/Nowhere\""}},
        BadCase{"ReferenceWithoutTheComponent", kBad, BAG("\"buddy\": \"Root\""),
                {"entity \"Root\"", "field \"buddy\"", "has no component"}},
        BadCase{"BrokenSceneJson", "scenes/broken.json", nullptr, {"scenes/broken.json", "not valid JSON"}},
        BadCase{"BrokenTemplateJson", kBad, ROOT(", \"template\": \"templates/broken.json\""),
                {"templates/broken.json", "not valid JSON",
                 "referenced from scenes/bad.json: entity \"Root\": field \"template\""}},
        BadCase{"MissingTemplateFile", kBad,
                ROOT(", \"children\": [{\"name\": \"Slot\", \"template\": \"templates/missing.json\"}]"),
                {"templates/missing.json", "file not found", "entity \"Root/Slot\"", "field \"template\""}},
        BadCase{"MissingAssetFile", kBad, BAG("\"settings\": \"design/missing.json\""),
                {"design/missing.json", "file not found", "entity \"Root\"", "field \"settings\""}},
        BadCase{"BadDataInsideTemplate", kBad, ROOT(", \"template\": \"templates/bad_field.json\""),
                {"templates/bad_field.json", "entity \"Bad/Inner\"", "field \"speed\"", "expected a number",
                 "referenced from scenes/bad.json: entity \"Root\": field \"template\""}},
        BadCase{"BadDataInsideAsset", kBad, BAG("\"settings\": \"design/bad_settings.json\""),
                {"design/bad_settings.json", "field \"power\"",
                 "referenced from scenes/bad.json: entity \"Root\": component TestFieldBag: field \"settings\""}},
        BadCase{"TemplatePathEscapesAssets", kBad, ROOT(", \"template\": \"../outside.json\""),
                {"scenes/bad.json", "entity \"Root\"", "field \"template\"", "\"../outside.json\"",
                 "stay inside assets/"}},
        BadCase{"AssetPathEscapesAssets", kBad, BAG("\"settings\": \"design/../../secret.json\""),
                {"entity \"Root\"", "field \"settings\"", "stay inside assets/"}},
        BadCase{"AbsolutePath", kBad, BAG("\"prefab\": \"/etc/passwd\""),
                {"entity \"Root\"", "field \"prefab\"", "stay inside assets/"}},
        BadCase{"UnnamedTemplateCopyUsesTheTemplatesName", kBad,
                ROOT(", \"children\": [{\"template\": \"templates/coin.json\", \"children\": [{\"name\": \"Extra\", "
                     "\"components\": [{\"type\": \"NoSuchThing\"}]}]}]"),
                {"entity \"Root/Coin/Extra\"", "unknown component type"}},
        BadCase{"TemplateContainingItself", kBad, ROOT(", \"template\": \"templates/loop.json\""),
                {"templates/loop.json", "entity \"Loop/Again\"", "field \"template\"", "contains itself"}},
        BadCase{"LayerOutOfRange", kBad, ROOT(", \"layer\": 40"), {"entity \"Root\"", "field \"layer\"", "0 to 31"}},
        BadCase{"NotASceneObject", kBad, "[]", {"scenes/bad.json", "expected a scene object"}}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

#undef BAG
#undef ROOT

// ---- run-time state ---------------------------------------------------------------

// Fields that components work out while the game runs: the dump shows them, but
// a data file that sets one is wrong about what it controls.
struct StateCase {
    // The type name exactly as data spells it, dots included, as in RopePhysics.CircleCollider.
    const char* component;
    const char* field;
    // Raw JSON pasted in without quoting, so a string value has to bring its own quotes.
    const char* value;  // as a designer might write it
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.component << "." << c.field; }

class SceneLoaderStateTest : public SceneLoaderTest, public testing::WithParamInterface<StateCase> {};

// The refusal must not depend on the value: harmless ones such as false, 0, null or an empty list
// have to produce the same message as any other.
TEST_P(SceneLoaderStateTest, DataThatSetsRunTimeStateIsRefused) {
    const StateCase& c = GetParam();
    // Raw strings keep the JSON quotes readable around the three inserted parts. For Ghost, caught
    // and false the innermost object becomes {"type": "Ghost", "fields": {"caught": false}}, held
    // by Body under Rig, which is why the path in the error is "Rig/Body".
    const std::string scene = std::string(R"({"entities": [{"name": "Rig", "children": [{"name": "Body", )"
                                          R"("components": [{"type": ")") +
                              c.component + R"(", "fields": {")" + c.field + "\": " + c.value + "}}]}]}]}";
    std::string message;
    try {
        eng::validateSceneText("scenes/state.json", scene);
    } catch (const eng::DataError& e) {
        message = e.what();
    }
    // Compares the whole message, so any change of wording or punctuation in the loader shows up
    // here. If nothing was thrown the message is still empty and the comparison fails as well.
    EXPECT_EQ(message, std::string("scenes/state.json: entity \"Rig/Body\": component ") + c.component + ": field \"" +
                           c.field + "\": is run-time state, not a setting: remove it from the data");
}

INSTANTIATE_TEST_SUITE_P(
    SceneLoaderState, SceneLoaderStateTest,
    testing::Values(StateCase{"PlayerController", "controllerEnabled", "false"},
                    StateCase{"PlayerController", "firstInput", "false"},
                    StateCase{"PlayerController", "moveInput", "[0, 0, 0]"},
                    StateCase{"PlayerController", "data", R"({"moveSpeed": 5, "rotateSpeed": 5})"},
                    StateCase{"Fsm", "anim", "\"Rig/Body\""},
                    StateCase{"VirtualJoystick", "_startPos", "[0, 0, 0]"},
                    StateCase{"VirtualJoystick", "_pointerDownPos", "[0, 0]"},
                    StateCase{"VirtualJoystick", "_baseRect", "\"Rig/Body\""},
                    StateCase{"CameraController", "positionVelocity", "[0, 0, 0]"},
                    StateCase{"CameraController", "rotationVelocity", "[0, 0, 0]"},
                    StateCase{"LevelInfo", "GhostsAmount", "3"},
                    StateCase{"LevelInfo", "GhostsCaught", "0"},
                    StateCase{"LevelInfo", "ghosts", "[]"},
                    StateCase{"Ghost", "catched", "false"},
                    StateCase{"Ghost", "caught", "false"},
                    StateCase{"Ghost", "startingPosition", "[3, 1, 4]"},
                    StateCase{"Ghost", "beingSucked", "false"},
                    StateCase{"Ghost", "newBeingSuckedState", "false"},
                    StateCase{"Ghost", "beingSuckedTimer", "0"},
                    StateCase{"Ghost", "startRotation", "[0, 0, 0, 1]"},
                    StateCase{"VirtualHand", "handImage", "\"Rig/Body\""},
                    StateCase{"VirtualHand", "tapImage", "null"},
                    StateCase{"VirtualHand", "lineImage", "null"},
                    StateCase{"RopePhysics.CircleCollider", "position", "[0, 0]"},
                    StateCase{"RopePhysics.CircleCollider", "prevPosition", "[0, 0]"},
                    StateCase{"RopePhysics.BoxCollider", "position", "[0, 6.5]"},
                    StateCase{"RopePhysics.BoxCollider", "prevPosition", "[0, 6.5]"}),
    [](const testing::TestParamInfo<StateCase>& info) {
        // Test names may hold only letters, digits and underscores, so the dot is replaced:
        // RopePhysics.BoxCollider with position gives RopePhysics_BoxCollider_position. Including
        // the field keeps cases of the same component apart.
        std::string name = std::string(info.param.component) + "_" + info.param.field;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

}  // namespace
}  // namespace gstest
