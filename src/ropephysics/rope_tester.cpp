/*
 * Builds a straight row of nodes once at creation, shares that one rope with the solver, and
 * afterwards edits and draws it every frame. Nothing here steps the rope. Without a solver no rope
 * is built, and both Update and the gizmo drawing then return at once.
 */
#include "ropephysics/rope_tester.h"

#include <algorithm>

#include "platform/base/debug_draw.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "ropephysics/rope.h"
#include "ropephysics/rope_solver.h"

namespace gs::RopePhysics {

namespace {
// A missing end stands at the origin; the rope's pin for it is skipped.
eng::Vec3 PositionOf(const eng::Ref<eng::Entity>& e) {
    const eng::Entity* p = e.get();
    return p ? p->position() : eng::Vec3(0);
}
}  // namespace

void RopeTester::Awake() {
    _lineRenderer = getComponent<eng::LineRenderer>();
    _solver = world().findObjectOfType<RopeSolver>();
    RopeSolver* solver = _solver.get();
    if (!solver) {
        eng::Debug::LogError("RopeSolver not found!");
        return;
    }
    _rope = std::make_shared<Rope>(start, end, segmentLength, nodeWidth, solver->gravity);
    const eng::Vec3 from = PositionOf(start);
    const eng::Vec3 to = PositionOf(end);
    for (int i = 0; i < nodeCount; ++i) {
        // Dividing by nodeCount gives 0, 0.25, 0.5 and 0.75 for four nodes. A count of 0 never
        // enters the loop, so the divisor is at least 1.
        const float t = std::clamp(static_cast<float>(i) / static_cast<float>(nodeCount), 0.0f, 1.0f);
        const eng::Vec3 p = from + (to - from) * t;
        _rope->AddNode(eng::Vec3(p.x, p.y, 0.0f));
    }
    solver->SetRope(_rope);
}

void RopeTester::Update() {
    if (!_rope) return;
    Rope& rope = *_rope;
    // W is tested first, so when both keys go down in the same frame only the adding happens.
    if (eng::Input::GetKeyDown(eng::KeyCode::W)) {
        if (!rope.nodes.empty()) {
            const eng::Vec2 last = rope.nodes.back().position;
            rope.AddNode(eng::Vec3(last.x, last.y, 0.0f));
        }
    } else if (eng::Input::GetKeyDown(eng::KeyCode::S)) {
        rope.RemoveNode();
    }
    eng::LineRenderer* line = _lineRenderer.get();
    if (!line) return;
    line->width = ropeWidth;
    // Set again on every frame, because W and S change the number of nodes.
    line->setPositionCount(rope.NodeCount());
    for (int i = 0; i < rope.NodeCount(); ++i) {
        const eng::Vec2 p = rope.nodes[static_cast<size_t>(i)].position;
        line->SetPosition(i, eng::Vec3(p.x, p.y, 0.0f));
    }
}

void RopeTester::OnDrawGizmos() {
    if (!_rope) return;
    for (const RopeNode& n : _rope->nodes)
        eng::DebugDraw::sphere(eng::Vec3(n.position.x, n.position.y, 0.0f), nodeWidth / 2, eng::Color{1, 0, 0, 1});
}

}  // namespace gs::RopePhysics
