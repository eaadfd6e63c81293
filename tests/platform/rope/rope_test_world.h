#pragma once
// A physics test world with a rope solver at the origin and helpers that
// make ropes along straight lines, as a game would: a blueprint from two
// control points, generated and loaded into a RopeActor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics_test_world.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_blueprint.h"
#include "platform/rope/rope_cursor.h"
#include "platform/rope/rope_solver.h"

namespace gstest {

class RopeWorld : public PhysicsWorld {
protected:
    void SetUp() override {
        PhysicsWorld::SetUp();
        solver = &entity("Solver").addComponent<eng::RopeSolver>();
    }

    // A blueprint of a straight rope from `from` to `to` (in the frame of the
    // entity it will be loaded on), particles 0.2 apart, of mass 0.1 each.
    eng::RopeBlueprint& blueprint(eng::Vec3 from, eng::Vec3 to, int pool = 20, float resolution = 0.5f) {
        auto bp = std::make_unique<eng::RopeBlueprint>();
        bp->resolution = resolution;
        bp->thickness = 0.1f;
        bp->pooledParticles = pool;
        bp->path.Clear();
        for (eng::Vec3 p : {from, to})
            bp->path.AddControlPoint(p, eng::Vec3(0), eng::Vec3(0), eng::Vec3(0, 1, 0), 0.1f, 0.1f, 1.0f,
                                     eng::RopeCollisionFilter::Make(eng::RopeCollisionFilter::kEverything, 0),
                                     eng::Color{1, 1, 1, 1}, "point");
        bp->path.FlushEvents();
        blueprints.push_back(std::move(bp));
        return *blueprints.back();
    }
    // A loaded rope with a cursor, on a new entity at the origin.
    eng::RopeActor& rope(eng::Vec3 from, eng::Vec3 to, int pool = 20) {
        eng::Entity& e = entity("Rope" + std::to_string(blueprints.size()));
        auto& actor = e.addComponent<eng::RopeActor>();
        e.addComponent<eng::RopeCursor>();
        eng::RopeBlueprint& bp = blueprint(from, to, pool);
        bp.GenerateNow();
        actor.SetBlueprint(bp);
        return actor;
    }
    eng::Vec3 particle(const eng::RopeActor& r, int k) const {
        const eng::Vec4& p = solver->positions[static_cast<size_t>(r.solverIndices()[static_cast<size_t>(k)])];
        return eng::Vec3(p.x, p.y, p.z);
    }
    int first(const eng::RopeActor& r) const { return r.elements().front().particle1; }
    int last(const eng::RopeActor& r) const { return r.elements().back().particle2; }
    // Pins the rope's first particle to `start` and its last to `end`, rigidly and for good.
    void pinEnds(eng::RopeActor& r, eng::Collider* start, eng::Vec3 startOffset, eng::Collider* end,
                 eng::Vec3 endOffset = eng::Vec3(0)) {
        eng::RopePinConstraintSet& set = r.GetPinConstraints();
        set.Clear();
        eng::RopePinConstraintBatch batch;
        if (start) batch.AddConstraint(first(r), start, startOffset, eng::identityQuat(), 0, 0);
        if (end) batch.AddConstraint(last(r), end, endOffset, eng::identityQuat(), 0, 0);
        batch.activeConstraintCount = batch.constraintCount();
        set.AddBatch(std::move(batch));
        r.SetPinConstraintsDirty();
    }

    eng::RopeSolver* solver = nullptr;
    std::vector<std::unique_ptr<eng::RopeBlueprint>> blueprints;
};

}  // namespace gstest
