#pragma once
// The renderer: a world system that draws the frame in step 8 of the world's
// frame (WorldSystem::render), in this order:
//   1. clear to the main camera's background colour (black without a camera);
//   2. opaque mesh renderers, lit by the first active light;
//   3. blob shadows of the renderers that cast them;
//   4. mesh renderers whose colour has an alpha below 1, farthest first;
//   5. line renderers;
//   6. the debug shapes of DebugDraw, while World::debugDraw is on (recorded
//      shapes then expire by the frame time, drawn or not);
//   7. the interface: UiDrawList::current(), over everything.
// Steps 2 to 6 need a main camera (Camera::main()).
//
// Components join in their creation hook (MeshRenderer, LineRenderer and
// Light call add), so add the renderer to the world before building a scene.
// Add the interface system first (Ui::ensure) so that the list drawn in step 7
// is this frame's. A world without a renderer draws nothing and makes no GL
// calls; its components work all the same.
//
// The renderer needs the GL context of AppBackend::init current for its whole
// life. It owns every GL call, reading the frame back included; the backend
// only makes the context and presents. GL stays out of this header.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/world.h"

namespace eng {

class Light;
class LineRenderer;
class MeshRenderer;

class GlRenderer final : public WorldSystem {
public:
    static constexpr int kOrder = SystemOrder::Renderer;

public:
    explicit GlRenderer(World& world);
    ~GlRenderer() override;

    // False (the reason logged as an error) when the shaders could not be
    // built; render() then only clears the frame.
    bool ok() const;

    void render() override;
    void componentDestroyed(Component& c) override;

    void add(MeshRenderer& r);
    void add(LineRenderer& r);
    void add(Light& l);

    // The frame the last render() drew, as RGBA8 rows from the top, opaque
    // (alpha 255 whatever the surface keeps), Screen::width x Screen::height.
    // Call between the render step and AppBackend::swap(): presenting leaves
    // the back buffer undefined. False when GL reports an error.
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba);

    // Waits until the GPU has drawn everything asked so far (benchmarks).
    void finish();

    struct FrameStats {
        int drawCalls = 0;
        int meshesDrawn = 0;  // mesh renderers with at least one part drawn
        int shadowsDrawn = 0;
        int linesDrawn = 0;   // line renderers
        int debugShapes = 0;
        int uiQuads = 0;
    };
    // What the last render() drew.
    const FrameStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
