#pragma once
// Scene 0 with its three level screens, and a finger to press their buttons:
// shared by the screens' tests.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/scene_fixture.h"
#include "core/save_load_manager.h"
#include "platform/input/input.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "ui/game_over_ui.h"
#include "ui/level_completed.h"
#include "ui/level_start_ui.h"

namespace gstest {

class SceneZero : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadScene("scenes/main.json");
        step(2);
    }

    template <class T>
    T& screen() {
        T* s = world->findObjectOfType<T>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    static bool shown(const eng::Ref<eng::Canvas>& canvas) { return canvas && canvas->enabled(); }

    // A press and release at a screen point, a frame each, as a finger makes them.
    void tap(eng::Vec2 at) {
        eng::Input::pointerDown(at);
        step();
        eng::Input::pointerUp();
        step();
    }
    // Taps the middle of a button, where the interface laid it out.
    void press(const eng::Ref<eng::Button>& button) {
        ASSERT_TRUE(button);
        const eng::Vec3 p = button->entity().getComponent<eng::RectTransform>()->position();
        tap({p.x, p.y});
    }

    // Lines of one event in the analytics outbox.
    int analytics(const std::string& event) const {
        std::ifstream in(data.file("analytics.jsonl"));
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find("\"event\":\"" + event + "\"") != std::string::npos;
        return n;
    }
    gs::PlayerData& progress() { return gs::SaveLoadManager::Instance->GetPlayerData(); }
};

}  // namespace gstest
