// The camera as scene 0 places it under its rig: wherever in a room the
// character can stand, the phone's portrait screen sees floor edge to edge,
// never the background past a wall. The rig settles on the character, so the
// view at each reachable corner of each level is the view from the rig set
// there; each corner and edge middle of the screen is cast onto the floor
// plane and must land on one of the level's floor tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/scene_fixture.h"
#include "core/game_design.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "platform/base/screen.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "player/camera_controller.h"

namespace {

// How far from a wall's middle the character's centre can come: half the
// wall's thickness and the character's radius.
constexpr float kWallReach = 0.25f + 0.4f;

struct FloorTile {
    float minX, maxX, minZ, maxZ;
    bool holds(eng::Vec3 p) const { return p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ; }
};

class CameraFraming : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        savedW = eng::Screen::width, savedH = eng::Screen::height;
        eng::Screen::width = 540, eng::Screen::height = 960;
    }
    void TearDown() override {
        SceneFixture::TearDown();
        eng::Screen::width = savedW, eng::Screen::height = savedH;
    }

    // The level's floor: its boxes whose top lies at the ground's height
    // (the room's floor and the yard round it). The first with a collider is
    // the room's own floor, which the walls stand round.
    std::vector<FloorTile> floorTiles(const eng::Entity& level, FloorTile& room) const {
        std::vector<FloorTile> tiles;
        std::vector<eng::MeshRenderer*> renderers;
        world->findObjectsOfType(renderers);
        bool roomFound = false;
        for (eng::MeshRenderer* r : renderers) {
            eng::Entity& e = r->entity();
            if (&e.root() != &level || r->mesh != eng::PrimitiveMesh::Box) continue;
            const float top = e.position().y + e.lossyScale().y * 0.5f;
            if (top < -0.1f || top > 0.01f) continue;
            const eng::Vec3 c = e.position(), s = e.lossyScale() * 0.5f;
            tiles.push_back({c.x - s.x, c.x + s.x, c.z - s.z, c.z + s.z});
            if (!roomFound && e.getComponent<eng::BoxCollider>()) room = tiles.back(), roomFound = true;
        }
        EXPECT_TRUE(roomFound) << "a level needs a floor the character stands on";
        return tiles;
    }

    // Where the ray through screen pixel (x, y) meets the plane y = 0; false
    // when it runs level or upward and never meets it.
    static bool onFloor(const eng::Camera& cam, float x, float y, eng::Vec3& hit) {
        const eng::Vec3 a = cam.ScreenToWorldPoint({x, y, 1});
        const eng::Vec3 b = cam.ScreenToWorldPoint({x, y, 10});
        const eng::Vec3 d = b - a;
        if (d.y >= -1e-6f) return false;
        hit = a + d * (-a.y / d.y);
        return true;
    }

    int savedW = 540, savedH = 960;
};

TEST_F(CameraFraming, FloorFillsThePortraitScreenAtEveryRoomCorner) {
    loadScene("scenes/main.json");
    step(2);
    ASSERT_NE(gs::GameDesign::Instance.get(), nullptr);
    const size_t levels = gs::GameDesign::Instance->gameDesignAsset->levels.size();
    ASSERT_GE(levels, 1u);
    for (size_t i = 0; i < levels; ++i) {
        gs::SaveLoadManager::Instance->GetPlayerData().currentLevel = static_cast<int>(i);
        world->loadScene(0);
        step(2);
        ASSERT_NE(gs::LevelInfo::Instance.get(), nullptr);
        const eng::Entity& level = gs::LevelInfo::Instance->entity();
        SCOPED_TRACE(gs::LevelInfo::Instance->levelData.path());
        FloorTile room{};
        const std::vector<FloorTile> tiles = floorTiles(level, room);
        std::vector<gs::CameraController*> rigs;
        world->findObjectsOfType(rigs);
        ASSERT_EQ(rigs.size(), 1u);
        eng::Entity& rig = rigs[0]->entity();
        const eng::Camera* cam = eng::Camera::main();
        ASSERT_NE(cam, nullptr);

        const float w = static_cast<float>(eng::Screen::width), h = static_cast<float>(eng::Screen::height);
        const eng::Vec2 pixels[] = {{0, 0}, {w, 0}, {0, h}, {w, h}, {w / 2, 0}, {w / 2, h}, {0, h / 2}, {w, h / 2}};
        for (float cx : {room.minX + kWallReach, room.maxX - kWallReach})
            for (float cz : {room.minZ + kWallReach, room.maxZ - kWallReach}) {
                rig.setPosition({cx, 0, cz});
                for (const eng::Vec2 px : pixels) {
                    eng::Vec3 hit;
                    ASSERT_TRUE(onFloor(*cam, px.x, px.y, hit))
                        << "pixel (" << px.x << ", " << px.y << ") sees the sky with the character at " << cx << ", " << cz;
                    bool covered = false;
                    for (const FloorTile& t : tiles) covered = covered || t.holds(hit);
                    EXPECT_TRUE(covered) << "pixel (" << px.x << ", " << px.y << ") sees past the floor, at " << hit.x << ", "
                                         << hit.z << ", with the character at " << cx << ", " << cz;
                }
            }
    }
}

}  // namespace
