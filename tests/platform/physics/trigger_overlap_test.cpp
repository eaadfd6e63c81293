// Where a trigger contact starts and stops: exactly where the volumes meet
// (touching counts), for every pair of the three shapes, rotated boxes and
// a body of several colliders, whose touching collider is the one reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/physics_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;
using Lines = std::vector<std::string>;

// Writes "enter Other" / "exit Other" for the collider on the far side.
class Heard : public eng::Component {
public:
    explicit Heard(Lines& log) : log_(log) {}
    void OnTriggerEnter(eng::Collider& other) override { log_.push_back("enter " + other.entity().name()); }
    void OnTriggerExit(eng::Collider& other) override { log_.push_back("exit " + other.entity().name()); }

private:
    Lines& log_;
};

class TriggerOverlap : public PhysicsWorld {
public:
    // Open to the table's builders below.
    using PhysicsWorld::box;
    using PhysicsWorld::capsule;
    using PhysicsWorld::entity;
    using PhysicsWorld::sphere;

    // The zone: a static trigger at the origin, listening.
    eng::Entity& zone(Vec3 rotationDegrees = Vec3(0)) {
        eng::Entity& e = entity("Zone");
        e.setLocalRotation(eng::quatFromEuler(rotationDegrees));
        e.addComponent<Heard>(log);
        return e;
    }
    // The probe: a body at `at` (solid colliders unless told), resting.
    eng::Entity& probe(Vec3 at, Vec3 rotationDegrees = Vec3(0)) {
        eng::Entity& e = entity("Probe", at);
        e.setLocalRotation(eng::quatFromEuler(rotationDegrees));
        body(e);
        return e;
    }
    Lines log;
};

using Build = std::function<void(TriggerOverlap&)>;

struct OverlapCase {
    const char* name;
    Build build;
    Lines heard;  // by the zone after two steps
    friend void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerOverlapTable : public TriggerOverlap, public testing::WithParamInterface<OverlapCase> {};

TEST_P(TriggerOverlapTable, AContactStartsExactlyWhereTheVolumesMeet) {
    GetParam().build(*this);
    step(2);
    EXPECT_EQ(log, GetParam().heard);
}

const Lines kTouch{"enter Probe"};
const Lines kApart{};

// Sizes: a ball of radius 0.5, a unit cube (half 0.5), a capsule of radius
// 0.25 and length 1.5 (its segment reaches 0.5 from its centre).
void ballZone(TriggerOverlap& t, float radius = 0.5f) { t.sphere(t.zone(), radius).isTrigger = true; }
void cubeZone(TriggerOverlap& t, Vec3 rotation = Vec3(0), Vec3 size = Vec3(1)) {
    t.box(t.zone(rotation), size).isTrigger = true;
}
void capsuleZone(TriggerOverlap& t, int direction = 1) { t.capsule(t.zone(), 0.25f, 1.5f, direction).isTrigger = true; }
void ballProbe(TriggerOverlap& t, Vec3 at, float radius = 0.5f) { t.sphere(t.probe(at), radius); }
void cubeProbe(TriggerOverlap& t, Vec3 at, Vec3 size = Vec3(1)) { t.box(t.probe(at), size); }
void capsuleProbe(TriggerOverlap& t, Vec3 at, int direction) { t.capsule(t.probe(at), 0.25f, 1.5f, direction); }

// A zone rotated 45 degrees about z puts a cube's edge at x = 0.7071.
const Vec3 kTurned{0, 0, 45};

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerOverlapTable,
    testing::Values(
        OverlapCase{"BallBallTouching", [](auto& t) { ballZone(t); ballProbe(t, Vec3(1, 0, 0)); }, kTouch},
        OverlapCase{"BallBallApart", [](auto& t) { ballZone(t); ballProbe(t, Vec3(1.001f, 0, 0)); }, kApart},
        OverlapCase{"BallInsideBall", [](auto& t) { ballZone(t, 2); ballProbe(t, Vec3(0.5f, 0, 0), 0.25f); }, kTouch},
        OverlapCase{"BallOnCubeFace", [](auto& t) { cubeZone(t); ballProbe(t, Vec3(0, 1, 0)); }, kTouch},
        OverlapCase{"BallOffCubeFace", [](auto& t) { cubeZone(t); ballProbe(t, Vec3(0, 1.001f, 0)); }, kApart},
        // Diagonally off a corner: the ball's bounds overlap the cube's either way.
        OverlapCase{"BallReachesCubeCorner", [](auto& t) { cubeZone(t); ballProbe(t, Vec3(0.78f)); }, kTouch},
        OverlapCase{"BallShortOfCubeCorner", [](auto& t) { cubeZone(t); ballProbe(t, Vec3(0.8f)); }, kApart},
        OverlapCase{"BallReachesTurnedCubeEdge",
                    [](auto& t) { cubeZone(t, kTurned); ballProbe(t, Vec3(0.95f, 0, 0), 0.25f); }, kTouch},
        OverlapCase{"BallShortOfTurnedCubeEdge",
                    [](auto& t) { cubeZone(t, kTurned); ballProbe(t, Vec3(0.97f, 0, 0), 0.25f); }, kApart},
        OverlapCase{"CubeInsideCube", [](auto& t) { cubeZone(t, Vec3(0), Vec3(4)); cubeProbe(t, Vec3(0.5f, 0, 0)); },
                    kTouch},
        OverlapCase{"CubeOnCubeFace", [](auto& t) { cubeZone(t); cubeProbe(t, Vec3(1, 0.3f, 0)); }, kTouch},
        OverlapCase{"CubeOffCubeFace", [](auto& t) { cubeZone(t); cubeProbe(t, Vec3(1.001f, 0.3f, 0)); }, kApart},
        OverlapCase{"CubeReachesTurnedCubeEdge", [](auto& t) { cubeZone(t, kTurned); cubeProbe(t, Vec3(1.2f, 0, 0)); },
                    kTouch},
        OverlapCase{"CubeShortOfTurnedCubeEdge", [](auto& t) { cubeZone(t, kTurned); cubeProbe(t, Vec3(1.21f, 0, 0)); },
                    kApart},
        // Two cubes turned about different axes, edge across edge: they
        // touch while their centres are within 2 x 0.7071 along x.
        OverlapCase{"TurnedCubesEdgesTouching",
                    [](auto& t) {
                        cubeZone(t, kTurned);
                        t.box(t.probe(Vec3(1.41f, 0, 0), Vec3(0, 45, 0)));
                    },
                    kTouch},
        OverlapCase{"TurnedCubesEdgesApart",
                    [](auto& t) {
                        cubeZone(t, kTurned);
                        t.box(t.probe(Vec3(1.42f, 0, 0), Vec3(0, 45, 0)));
                    },
                    kApart},
        OverlapCase{"CapsuleEndOnBall", [](auto& t) { ballZone(t); capsuleProbe(t, Vec3(0, 1.25f, 0), 1); }, kTouch},
        OverlapCase{"CapsuleEndOffBall", [](auto& t) { ballZone(t); capsuleProbe(t, Vec3(0, 1.26f, 0), 1); }, kApart},
        OverlapCase{"CapsuleSideOnBall", [](auto& t) { ballZone(t); capsuleProbe(t, Vec3(0.75f, 0.3f, 0), 1); }, kTouch},
        OverlapCase{"CapsuleSideOffBall", [](auto& t) { ballZone(t); capsuleProbe(t, Vec3(0.76f, 0.3f, 0), 1); },
                    kApart},
        OverlapCase{"CapsuleLyingOnCube", [](auto& t) { cubeZone(t); capsuleProbe(t, Vec3(0.4f, 0.75f, 0), 0); },
                    kTouch},
        OverlapCase{"CapsuleLyingOffCube", [](auto& t) { cubeZone(t); capsuleProbe(t, Vec3(0.4f, 0.76f, 0), 0); },
                    kApart},
        // Standing by a vertical edge of the cube, diagonally.
        OverlapCase{"CapsuleReachesCubeEdge", [](auto& t) { cubeZone(t); capsuleProbe(t, Vec3(0.67f, 0, 0.67f), 1); },
                    kTouch},
        OverlapCase{"CapsuleShortOfCubeEdge", [](auto& t) { cubeZone(t); capsuleProbe(t, Vec3(0.7f, 0, 0.7f), 1); },
                    kApart},
        OverlapCase{"CapsulesCrossingTouching", [](auto& t) { capsuleZone(t); capsuleProbe(t, Vec3(0, 0.2f, 0.5f), 0); },
                    kTouch},
        OverlapCase{"CapsulesCrossingApart", [](auto& t) { capsuleZone(t); capsuleProbe(t, Vec3(0, 0.2f, 0.51f), 0); },
                    kApart},
        OverlapCase{"CapsulesSideBySide", [](auto& t) { capsuleZone(t); capsuleProbe(t, Vec3(0.5f, 1, 0), 1); }, kTouch},
        OverlapCase{"CapsulesSideBySideApart", [](auto& t) { capsuleZone(t); capsuleProbe(t, Vec3(0.51f, 1, 0), 1); },
                    kApart},
        OverlapCase{"CapsuleInsideCube",
                    [](auto& t) { cubeZone(t, Vec3(0), Vec3(4)); capsuleProbe(t, Vec3(0.2f, 0, 0), 2); }, kTouch}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

// A body of two colliders on children (a ball of 0.25 at x = -2, a cube of
// 0.5 at x = 2) and a trigger ball: the collider that touches is the one named.
struct CompoundCase {
    float zoneX, zoneRadius;
    Lines heard;  // sorted
};

class TriggerOverlapCompound : public TriggerOverlap, public testing::WithParamInterface<CompoundCase> {};

TEST_P(TriggerOverlapCompound, TheTouchingColliderOfABodyIsReported) {
    sphere(zone(), GetParam().zoneRadius).isTrigger = true;
    world->findEntity("Zone")->setPosition(Vec3(GetParam().zoneX, 0, 0));
    eng::Entity& p = probe(Vec3(0));
    sphere(entity("Left", Vec3(-2, 0, 0), &p), 0.25f);
    box(entity("Right", Vec3(2, 0, 0), &p), Vec3(0.5f));
    step(2);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Children, TriggerOverlapCompound,
                         testing::Values(CompoundCase{2.75f, 0.5f, {"enter Right"}}, CompoundCase{2.76f, 0.5f, {}},
                                         CompoundCase{-2.75f, 0.5f, {"enter Left"}}, CompoundCase{-2.76f, 0.5f, {}},
                                         CompoundCase{0, 2.5f, {"enter Left", "enter Right"}}));

TEST_F(TriggerOverlap, AContactEndsAsSoonAsTheVolumesPartAndStartsAgainWhenTheyMeet) {
    cubeZone(*this);
    eng::Entity& p = probe(Vec3(0, 1, 0));
    sphere(p, 0.5f);
    step(2);
    ASSERT_EQ(log, kTouch);
    // Lifted by a hair: the volumes part though the bounds still overlap.
    p.setPosition(Vec3(0, 1.002f, 0));
    step(2);
    EXPECT_EQ(log, (Lines{"enter Probe", "exit Probe"}));
    p.setPosition(Vec3(0, 1, 0));
    step(2);
    EXPECT_EQ(log, (Lines{"enter Probe", "exit Probe", "enter Probe"}));
}

TEST_F(TriggerOverlap, ATriggerOnABodyMeetsASolidWallWhereTheyTouch) {
    box(zone(kTurned)).isTrigger = false;
    eng::Entity& p = probe(Vec3(0.95f, 0, 0));
    eng::Entity& hit = entity("Hitbox", Vec3(0), &p);
    sphere(hit, 0.25f).isTrigger = true;
    step(2);
    EXPECT_EQ(log, (Lines{"enter Hitbox"}));
    p.setPosition(Vec3(0.97f, 0, 0));
    step(2);
    EXPECT_EQ(log, (Lines{"enter Hitbox", "exit Hitbox"}));
}

}  // namespace
}  // namespace gstest
