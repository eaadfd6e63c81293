// The stick in the interface demo scene, driven by an input script as a
// headless run feeds it: the dump shows the handle at the rim of its range.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "common/run_exe.h"
#include "common/temp_dir.h"

namespace {

// Matches the entity by its exact path and returns a copy of the matching component's fields. When
// nothing matches, it records a failure naming the path and returns a null json; the callers hold
// the result as const, so indexing it by key then throws and ends the test there.
nlohmann::json componentFields(const nlohmann::json& dump, const std::string& path, const std::string& type) {
    for (const auto& e : dump["entities"]) {
        if (e["path"] != path) continue;
        for (const auto& c : e["components"])
            if (c["type"] == type) return c["fields"];
    }
    ADD_FAILURE() << "no " << type << " on " << path;
    return {};
}

TEST(VirtualJoystickScript, ADragBeyondTheRangePutsTheHandleAtTheRim) {
    gstest::TempDir dir;
    {
        // The inner block closes the stream, so the whole script is on disk before the executable
        // reads it.
        std::ofstream s(dir.file("drag.txt"));
        s << "at 5 pointer down 270 480\n"
             "at 6 pointer move 370 480\n"  // 100 px = 200 units right, beyond the range of 110
             "at 8 pointer up\n";
    }
    // Frame 7 falls between the move at 6 and the release at 8, and frame 9 follows the release,
    // so one run yields both the held and the released state.
    const auto r = gstest::runGhostsweep({"--headless", "--scene", "ui_demo", "--frames", "10", "--data-dir",
                                          dir.path(), "--script", dir.file("drag.txt"), "--dump",
                                          "7:" + dir.file("held.json"), "--dump", "9:" + dir.file("released.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto held = nlohmann::json::parse(gstest::readText(dir.file("held.json")));
    const auto handle = componentFields(held, "Canvas/Joystick/Background/Handle", "RectTransform");
    EXPECT_NEAR(handle["anchoredPosition"][0].get<float>(), 110.0f, 1e-3f);
    EXPECT_NEAR(handle["anchoredPosition"][1].get<float>(), 0.0f, 1e-3f);
    const auto background = componentFields(held, "Canvas/Joystick/Background", "RectTransform");
    EXPECT_NEAR(background["anchoredPosition"][0].get<float>(), 0.0f, 1e-3f) << "the stick sits under the press";
    EXPECT_NEAR(background["anchoredPosition"][1].get<float>(), 0.0f, 1e-3f);

    const auto released = nlohmann::json::parse(gstest::readText(dir.file("released.json")));
    const auto rest = componentFields(released, "Canvas/Joystick/Background", "RectTransform");
    // The held dump had the background at y 0, so -600 shows that the release moved it back.
    EXPECT_NEAR(rest["anchoredPosition"][1].get<float>(), -600.0f, 1e-3f) << "back at its rest place";
    // The lookup above has already found this path, so the loop does reach the entity and check
    // its flag.
    for (const auto& e : released["entities"]) {
        if (e["path"] == "Canvas/Joystick/Background") {
            EXPECT_FALSE(e["active"].get<bool>());
        }
    }
}

}  // namespace
