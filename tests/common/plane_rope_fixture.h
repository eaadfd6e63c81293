#pragma once
// A world for the ropes that live in the 2D plane (the Verlet rope with its
// solver shapes, and the raycast rope): the 2D physics and rope types
// registered, the 540 x 960 screen that pointer-driven rigs convert through,
// and a fresh, empty world (no solver: a test that wants one makes it).
//
// The builders make solver parts as a scene file does: fields are set on an
// inactive entity, which is then activated, so the creation hooks see them. A
// solver shape at plane point (x, y) sits on an entity at 3D (x, 0, y).
#include "common/scene_fixture.h"
#include "platform/base/screen.h"
#include "platform/physics2d/box_shape2d.h"
#include "platform/physics2d/circle_shape2d.h"
#include "platform/physics2d/physics2d_types.h"
#include "ropephysics/box_collider.h"
#include "ropephysics/circle_collider.h"
#include "ropephysics/rope_solver.h"
#include "ropephysics/rope_types.h"

namespace gstest {

class PlaneRopeFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        eng::registerPhysics2DTypes();
        gs::registerRopeTypes();
        eng::Screen::width = 540;
        eng::Screen::height = 960;
        newWorld();
    }

    gs::RopePhysics::RopeSolver& makeSolver(int iterations = 5, float gravity = 9.81f) {
        eng::Entity& e = world->createEntity("Solver");
        e.setActive(false);
        auto& s = e.addComponent<gs::RopePhysics::RopeSolver>();
        s.iterations = iterations;
        s.gravity = gravity;
        e.setActive(true);
        return s;
    }
    // A circle engine shape and its solver collider.
    gs::RopePhysics::CircleCollider& circle(eng::Vec2 at, float radius = 0.5f, bool kinematic = false) {
        eng::Entity& e = world->createEntity("Circle");
        e.setActive(false);
        e.setPosition(eng::Vec3(at.x, 0, at.y));
        e.addComponent<eng::CircleShape2D>();
        auto& c = e.addComponent<gs::RopePhysics::CircleCollider>();
        c.radius = radius;
        c.isKinematic = kinematic;
        e.setActive(true);
        return c;
    }
    // A box engine shape and its solver collider.
    gs::RopePhysics::BoxCollider& box(eng::Vec2 at, eng::Vec2 size, bool kinematic) {
        eng::Entity& e = world->createEntity("Box");
        e.setActive(false);
        e.setPosition(eng::Vec3(at.x, 0, at.y));
        e.addComponent<eng::BoxShape2D>();
        auto& b = e.addComponent<gs::RopePhysics::BoxCollider>();
        b._width = size.x;
        b._height = size.y;
        b.isKinematic = kinematic;
        e.setActive(true);
        return b;
    }
};

}  // namespace gstest
