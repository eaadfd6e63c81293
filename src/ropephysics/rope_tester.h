#pragma once
// The rope test rig: builds a Rope between two entities, hands it to the
// solver, and draws it with the entity's line renderer. W adds a node at the
// last node, S removes the last node.
#include <memory>
#include <tuple>

#include "platform/render/line_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs::RopePhysics {

class Rope;
class RopeSolver;

class RopeTester : public eng::Component {
public:
    eng::Ref<eng::Entity> start;
    eng::Ref<eng::Entity> end;
    float segmentLength = 0.5f;  // node spacing
    int nodeCount = 35;
    float nodeWidth = 0.15f;     // node radius given to the rope
    float ropeWidth = 0.1f;      // width of the drawn line

    static constexpr auto fields() {
        return std::tuple{eng::field("start", &RopeTester::start), eng::field("end", &RopeTester::end),
                          eng::field("segmentLength", &RopeTester::segmentLength).min(0),
                          eng::field("nodeCount", &RopeTester::nodeCount).min(0),
                          eng::field("nodeWidth", &RopeTester::nodeWidth).min(0),
                          eng::field("ropeWidth", &RopeTester::ropeWidth).min(0)};
    }

    // Finds the solver (or logs "RopeSolver not found!" and builds nothing),
    // lays nodeCount nodes from start towards end, the last one a step short of
    // end, and hands the rope over.
    void Awake() override;
    // W / S, then the line renderer's points: every node at (x, y, 0).
    void Update() override;
    // A red sphere of radius nodeWidth / 2 at every node.
    void OnDrawGizmos() override;

    // The rope built at creation; null when there was no solver.
    const std::shared_ptr<Rope>& rope() const { return _rope; }

private:
    eng::Ref<RopeSolver> _solver;
    std::shared_ptr<Rope> _rope;
    eng::Ref<eng::LineRenderer> _lineRenderer;
};

}  // namespace gs::RopePhysics
