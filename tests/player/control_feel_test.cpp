// How scene 0's character feels under the finger, from its shipped tuning: a
// full stick walks at 2 units per second, a released stick stops the
// character at once (no sliding on), and turning on the spot leaves the
// tether as it was instead of winding it round the body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/run_exe.h"
#include "common/scene_fixture.h"
#include "common/temp_dir.h"
#include "player/player_controller.h"
#include "platform/physics/capsule_collider.h"
#include "platform/scene/entity.h"

namespace {

using nlohmann::json;

// ---- walking and stopping, through the executable --------------------------

json playerPosition(const std::string& dumpFile) {
    const json dump = json::parse(gstest::readText(dumpFile));
    for (const json& e : dump["entities"])
        if (e["path"] == "Player") return e["position"];
    ADD_FAILURE() << "no Player in " << dumpFile;
    return json::array({0.0, 0.0, 0.0});
}

double distance(const json& a, const json& b) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double d = a[k].get<double>() - b[k].get<double>();
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Frames last 1/60 s and physics steps 1/50 s, so speeds are read over whole
// multiples of 0.1 s (6 frames, 5 steps): shorter windows alias.
TEST(ControlFeel, FullStickWalksAtTwoUnitsPerSecondAndAReleaseStopsWithinAFifthOfASecond) {
    constexpr int kRelease = 60;
    gstest::TempDir dir;
    {
        std::ofstream script(dir.file("walk.txt"));
        script << "at 10 pointer down 270 400\n"
                  "at 12 pointer move 340 400\n"
                  "at 14 pointer move 420 400\n"  // past the stick's range: a full stick toward +x
                  "at "
               << kRelease << " pointer up\n";
    }
    const int stopped = kRelease + 12;  // 0.2 s after the release
    const std::vector<int> frames = {30, kRelease, stopped, stopped + 6, stopped + 60};
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(stopped + 61), "--data-dir", dir.path(),
                                     "--script", dir.file("walk.txt")};
    for (int f : frames) {
        args.push_back("--dump");
        args.push_back(std::to_string(f) + ":" + dir.file("d" + std::to_string(f) + ".json"));
    }
    const auto r = gstest::runGhostsweep(args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<int, json> at;
    for (int f : frames) at[f] = playerPosition(dir.file("d" + std::to_string(f) + ".json"));

    // Walking in the open (the rope is still slack): 0.5 s of full stick.
    const double walk = distance(at[30], at[kRelease]) / 0.5;
    EXPECT_NEAR(walk, 2.0, 0.1) << "full-stick walking speed";

    // The drift 0.2 s after the release, and that nothing creeps on later.
    const double after = distance(at[stopped], at[stopped + 6]) / 0.1;
    EXPECT_LT(after, 0.05) << "still sliding 0.2 s after the release";
    EXPECT_LT(distance(at[stopped], at[stopped + 60]), 0.01);
    // It stops by braking, not by having stood still all along.
    EXPECT_GT(distance(at[kRelease], at[stopped]), 0.01);
    EXPECT_LT(distance(at[kRelease], at[stopped]), 0.1) << "slid too far after the release";
}

// ---- the tethered character turning and standing, in process -----------------

class TetheredCharacter : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadScene("scenes/main.json");
        step(2);
        pc = gs::PlayerController::instance.get();
        ASSERT_NE(pc, nullptr);
        body = pc->entity().getComponent<eng::CapsuleCollider>();
        ASSERT_NE(body, nullptr);
        for (int i = 0; i < 120 && pc->rope->GetPinConstraints().batchCount() == 0; ++i) step();
        ASSERT_EQ(pc->rope->GetPinConstraints().batchCount(), 1) << "the tether never reached its hook";
        pc->controllerEnabled = true;
        step(120);  // the freed rope settles on the ground
    }

    // Rope particles in or on the character's capsule (within 2 cm of it).
    int particlesAtTheBody() const {
        const eng::RopeSolver& s = *pc->rope->loadedSolver();
        const eng::Vec3 c = pc->entity().transformPoint(body->center);
        const float half = std::max(body->height * 0.5f - body->radius, 0.0f);
        int count = 0;
        for (int k = 0; k < pc->rope->activeParticleCount(); ++k) {
            const auto i = static_cast<size_t>(pc->rope->solverIndices()[static_cast<size_t>(k)]);
            const eng::Vec3 p(s.positions[i].x, s.positions[i].y, s.positions[i].z);
            const eng::Vec3 onAxis(c.x, std::clamp(p.y, c.y - half, c.y + half), c.z);
            if (glm::length(p - onAxis) < body->radius + s.radii[i] + 0.02f) ++count;
        }
        return count;
    }
    // The length of the particle chain, which grows as it winds round the body.
    float chainLength() const {
        const eng::RopeSolver& s = *pc->rope->loadedSolver();
        float sum = 0;
        for (const eng::RopeElement& e : pc->rope->elements()) {
            const eng::Vec4 d =
                s.positions[static_cast<size_t>(e.particle2)] - s.positions[static_cast<size_t>(e.particle1)];
            sum += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        return sum;
    }

    // The farthest any rope particle within half a unit of the body's axis
    // moves in one frame, over `frames` frames.
    float mostParticleStepNearTheBody(int frames) {
        const eng::RopeSolver& s = *pc->rope->loadedSolver();
        const eng::Vec3 c = pc->entity().position();
        std::vector<eng::Vec3> last;
        float most = 0;
        for (int f = 0; f <= frames; ++f) {
            if (f > 0) step();
            for (int k = 0; k < pc->rope->activeParticleCount(); ++k) {
                const auto i = static_cast<size_t>(pc->rope->solverIndices()[static_cast<size_t>(k)]);
                const eng::Vec3 p(s.positions[i].x, s.positions[i].y, s.positions[i].z);
                if (f == 0) {
                    last.push_back(p);
                    continue;
                }
                const eng::Vec2 flat(p.x - c.x, p.z - c.z);
                if (glm::length(flat) < 0.5f) most = std::max(most, glm::length(p - last[static_cast<size_t>(k)]));
                last[static_cast<size_t>(k)] = p;
            }
        }
        return most;
    }

    gs::PlayerController* pc = nullptr;
    eng::CapsuleCollider* body = nullptr;
};

// Tied behind the body and colliding with it, the rope caught on the capsule
// at every half turn (four particles on it, the chain 13 % longer).
TEST_F(TetheredCharacter, TurningOnTheSpotThreeTimesNeitherCatchesNorWindsTheRope) {
    const eng::Vec3 start = pc->entity().position();
    const int atTheBodyBefore = particlesAtTheBody();
    const float lengthBefore = chainLength();

    // A barely pushed stick swept round: the character turns and all but stands.
    constexpr int kFramesPerTurn = 60;
    float turned = 0, lastYaw = pc->entity().eulerAngles().y;
    int mostAtTheBody = 0;
    float longest = 0;
    for (int f = 0; f < 3 * kFramesPerTurn; ++f) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(f) / kFramesPerTurn;
        pc->moveInput = eng::Vec3(std::sin(a), 0, std::cos(a)) * 0.01f;
        step();
        const float yaw = pc->entity().eulerAngles().y;
        float d = yaw - lastYaw;
        d -= 360.0f * std::round(d / 360.0f);
        turned += d;
        lastYaw = yaw;
        mostAtTheBody = std::max(mostAtTheBody, particlesAtTheBody());
        longest = std::max(longest, chainLength());
    }
    pc->moveInput = eng::Vec3(0, 0, 0);
    step(60);

    ASSERT_GT(std::fabs(turned), 2.5f * 360.0f) << "the character did not turn round";
    EXPECT_LT(glm::length(pc->entity().position() - start), 0.1f) << "turned on the spot";
    EXPECT_LE(mostAtTheBody, atTheBodyBefore) << "the rope caught on the body while it turned";
    EXPECT_LT(longest, 1.03f * lengthBefore) << "the rope wound round the body while it turned";
    EXPECT_EQ(particlesAtTheBody(), atTheBodyBefore);
    EXPECT_NEAR(chainLength(), lengthBefore, 0.03f * lengthBefore);
}

// The rope leaves from inside the body. Were its particles to collide with
// the body, the ones near the pin would be thrown out of the capsule and
// pulled back in every step (about 0.2 units a frame); the taut rope itself
// only shivers by a few centimetres.
TEST_F(TetheredCharacter, StandingStillTheRopeRunsOutOfTheBodyWithoutFightingIt) {
    EXPECT_LT(mostParticleStepNearTheBody(60), 0.12f);
}

}  // namespace
