// Render time of one frame on the software rasteriser, offscreen at 540x960:
// 200 lit meshes of every primitive on a ground plane, half of them casting
// blob shadows, seen by a camera like the game's. Each iteration runs a whole
// world frame (the renderer draws in it) and waits for the GPU to finish;
// the "readback" variant also reads the pixels as a screenshot does.
// The "interface" variant adds a full-screen canvas of 50 elements (images and
// labels with text) with looping tweens on some of them, as a game screen has.
// Heap allocations per frame are reported as "allocs/frame": layout, the UI
// draw list and tween updates must not allocate in steady state.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/backend/app_backend.h"
#include "platform/base/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/ui_types.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

eng::AppBackend* backend() {
    static std::unique_ptr<eng::AppBackend> b = [] {
        eng::Debug::SetEchoToStderr(false);
        auto made = eng::createDesktopBackend();
        eng::BackendConfig config;
        config.width = 540;
        config.height = 960;
        config.offscreen = true;
        std::string error;
        if (!made->init(config, error)) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
            made.reset();
        }
        return made;
    }();
    return b.get();
}

struct Scene {
    eng::World world;
    eng::GlRenderer* renderer = nullptr;

    explicit Scene(int meshes, int uiElements = 0) {
        eng::registerUiTypes();
        eng::Ui::ensure(world);  // the interface fills its draw list before the renderer draws
        renderer = &world.addSystem<eng::GlRenderer>(world);
        eng::Entity& cam = world.createEntity("Main Camera");
        cam.setTag("MainCamera");
        cam.setPosition({0, 14, -16});
        cam.setEulerAngles({40, 0, 0});
        cam.addComponent<eng::Camera>();
        eng::Entity& sun = world.createEntity("Sun");
        sun.setEulerAngles({50, 30, 0});
        sun.addComponent<eng::Light>();
        eng::MeshRenderer& ground = world.createEntity("Ground").addComponent<eng::MeshRenderer>();
        ground.mesh = eng::PrimitiveMesh::Plane;
        ground.entity().setLocalScale({40, 1, 40});
        const eng::PrimitiveMesh kinds[] = {eng::PrimitiveMesh::Box, eng::PrimitiveMesh::Sphere,
                                            eng::PrimitiveMesh::Capsule, eng::PrimitiveMesh::Cylinder,
                                            eng::PrimitiveMesh::Cone};
        for (int i = 0; i < meshes - 1; ++i) {
            eng::Entity& e = world.createEntity("Body");
            e.setPosition({static_cast<float>(i % 14) * 1.6f - 10.4f, 0.6f, static_cast<float>(i / 14) * 1.6f - 8});
            e.setLocalScale(eng::Vec3(0.7f));
            eng::MeshRenderer& r = e.addComponent<eng::MeshRenderer>();
            r.mesh = kinds[i % 5];
            r.materials.emplace_back(eng::Material{{0.3f + 0.05f * static_cast<float>(i % 12), 0.5f, 0.8f, 1}});
            r.materials.emplace_back(eng::Material{{0.2f, 0.2f, 0.25f, 1}});
            r.castBlobShadow = i % 2 == 0;
        }
        if (uiElements > 0) addInterface(uiElements);
    }

    // A grid of panels over the whole screen, every other one a label.
    void addInterface(int count) {
        eng::Entity& canvasEntity = world.createEntity("Canvas");
        canvasEntity.addComponent<eng::Canvas>();
        const int columns = 5;
        const int rows = (count + columns - 1) / columns;
        for (int i = 0; i < count; ++i) {
            eng::Entity& e = world.createEntity("Element");
            e.setParent(&canvasEntity, false);
            eng::RectTransform& rt = e.addComponent<eng::RectTransform>();
            const float x = (static_cast<float>(i % columns) + 0.5f) / columns;
            const float y = (static_cast<float>(i / columns) + 0.5f) / static_cast<float>(rows);
            rt.setAnchors({x, y}, {x, y});
            rt.setSizeDelta({190, 170});
            if (i % 2 == 0) {
                eng::Image& img = e.addComponent<eng::Image>();
                img.shape = i % 4 == 0 ? eng::UiShape::RoundedRect : eng::UiShape::Circle;
                img.cornerRadius = 24;
                img.color = {0.9f, 0.6f, 0.2f, 0.8f};
                if (i % 8 == 0)
                    eng::UiTweens::fade(img, 0.2f, 0.7f).setLoops(-1, eng::LoopType::Yoyo);
            } else {
                eng::Text& t = e.addComponent<eng::Text>();
                t.text = "Level " + std::to_string(i) + " <size=56>+12</size>";
                t.fontSize = 36;
                if (i % 6 == 1) eng::Tween::scale(e, 1.2f, 0.5f).setLoops(-1, eng::LoopType::Yoyo);
            }
        }
    }
};

void run(benchmark::State& state, bool readBack) {
    if (!backend()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    for (int i = 0; i < 10; ++i) {
        scene.world.runFrame(kFrame);
        scene.renderer->readPixels(w, h, pixels);
    }
    alloc_counter::start();
    long long frames = 0;
    for (auto _ : state) {
        scene.world.runFrame(kFrame);
        if (readBack)
            scene.renderer->readPixels(w, h, pixels);
        else
            scene.renderer->finish();
        ++frames;
    }
    const size_t allocs = alloc_counter::stop();
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["meshes"] = scene.renderer->stats().meshesDrawn;
    state.counters["ui elements"] = static_cast<double>(state.range(1));
    state.counters["draws"] = scene.renderer->stats().drawCalls;
}

void BM_RenderFrame(benchmark::State& state) { run(state, false); }
void BM_RenderFrameWithReadback(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_RenderFrame)->Args({200, 0})->Args({200, 50})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameWithReadback)->Args({200, 0})->Args({200, 50})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
