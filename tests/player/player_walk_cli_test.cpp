// A scripted walk on scene 0 through the executable, read back from dumps: a
// press and a drag to the right start the level, the character walks toward
// +x and turns toward the stick, the taut rope holds it at the rope's length
// from the hook, and the release stops it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/run_exe.h"
#include "common/temp_dir.h"

namespace {

using nlohmann::json;

struct Pose {
    double x = 0, y = 0, z = 0;
    double yawDeg = 0;
    json controller;
};

double dist(const json& a, const json& b) {
    const double dx = a[0].get<double>() - b[0].get<double>(), dy = a[1].get<double>() - b[1].get<double>(),
                 dz = a[2].get<double>() - b[2].get<double>();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

const json* findEntity(const json& dump, const std::string& suffix) {
    for (const json& e : dump["entities"]) {
        const std::string path = e["path"];
        if (path == suffix || (path.size() > suffix.size() && path.compare(path.size() - suffix.size() - 1,
                                                                            std::string::npos, "/" + suffix) == 0))
            return &e;
    }
    return nullptr;
}

const json* findComponent(const json& entity, const std::string& type) {
    for (const json& c : entity["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

TEST(PlayerWalk, DragRightWalksToPlusXUntilTheRopeHoldsAndReleaseStops) {
    gstest::TempDir dir;
    {
        std::ofstream script(dir.file("walk.txt"));
        script << "at 10 pointer down 270 400\n"
                  "at 12 pointer move 340 400\n"
                  "at 14 pointer move 420 400\n"
                  "at 400 pointer up\n";
    }
    const std::vector<int> frames = {9, 40, 70, 100, 250, 300, 350, 399, 430, 459};
    std::vector<std::string> args = {"--headless", "--frames", "460", "--data-dir", dir.path(), "--script",
                                     dir.file("walk.txt")};
    for (int f : frames) {
        args.push_back("--dump");
        args.push_back(std::to_string(f) + ":" + dir.file("d" + std::to_string(f) + ".json"));
    }
    const auto r = gstest::runGhostsweep(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

    std::map<int, json> dumps;
    for (int f : frames) dumps[f] = json::parse(gstest::readText(dir.file("d" + std::to_string(f) + ".json")));
    auto player = [&](int f) -> const json& {
        const json* e = findEntity(dumps[f], "Player");
        EXPECT_NE(e, nullptr);
        return *e;
    };
    auto controller = [&](int f) { return *findComponent(player(f), "PlayerController"); };
    auto ropeToHook = [&](int f) {
        const json* origin = findEntity(dumps[f], "Player/RopeNew");
        const json* hook = findEntity(dumps[f], "Hook");
        EXPECT_TRUE(origin && hook);
        return dist((*origin)["position"], (*hook)["position"]);
    };

    // Before the touch: waiting, and the rope already reached the hook at
    // the distance it is now (the character has not moved).
    EXPECT_FALSE(controller(9)["controllerEnabled"].get<bool>());
    const double ropeLength = ropeToHook(9);
    ASSERT_GT(ropeLength, 2.0);
    EXPECT_EQ(r.err.find("Evento: level started 0"), r.err.rfind("Evento: level started 0"));
    EXPECT_NE(r.err.find("Evento: level started 0"), std::string::npos);

    // Walking freely: 2 u/s toward +x, facing +x.
    EXPECT_TRUE(controller(40)["controllerEnabled"].get<bool>());
    const double speed = (player(100)["position"][0].get<double>() - player(70)["position"][0].get<double>()) / 0.5;
    EXPECT_NEAR(speed, 2.0, 0.02);
    EXPECT_NEAR(player(100)["position"][2].get<double>(), 0, 0.2) << "straight along +x";
    const json& q = player(100)["rotation"];  // (x, y, z, w): a yaw of 90 degrees
    EXPECT_NEAR(std::abs(q[1].get<double>()), std::sqrt(0.5), 0.01);
    EXPECT_NEAR(std::abs(q[3].get<double>()), std::sqrt(0.5), 0.01);

    // Held by the taut rope for as long as the drag goes on.
    for (int f : {250, 300, 350, 399}) {
        EXPECT_NEAR(ropeToHook(f), ropeLength, 0.05 * ropeLength) << "frame " << f;
    }
    EXPECT_LT(player(399)["position"][0].get<double>() - player(300)["position"][0].get<double>(), 0.5)
        << "no longer walking on toward +x";

    // Released: the stick is at rest and the character stands.
    EXPECT_EQ(controller(459)["moveInput"], json::array({0.0, 0.0, 0.0}));
    EXPECT_LT(dist(player(430)["position"], player(459)["position"]), 0.05);
}

}  // namespace
