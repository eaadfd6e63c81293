#pragma once
// A world for 3D physics tests: one frame of 0.02 s is exactly one fixed step,
// so "step(n)" means n physics steps, and helpers that build bodies and
// colliders in one line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/test_components.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace gstest {

inline constexpr float kPhysicsStep = 0.02f;

class PhysicsWorld : public testing::Test {
protected:
    void SetUp() override {
        resetTestState();
        world = std::make_unique<eng::World>();
    }
    void TearDown() override {
        world.reset();
        resetTestState();
    }

    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) world->runFrame(kPhysicsStep);
    }

    eng::Entity& entity(const std::string& name, eng::Vec3 position = eng::Vec3(0), eng::Entity* parent = nullptr) {
        eng::Entity& e = world->createEntity(name);
        if (parent) e.setParent(parent, false);
        e.setLocalPosition(position);
        return e;
    }
    eng::BoxCollider& box(eng::Entity& e, eng::Vec3 size = eng::Vec3(1)) {
        auto& c = e.addComponent<eng::BoxCollider>();
        c.size = size;
        return c;
    }
    eng::SphereCollider& sphere(eng::Entity& e, float radius = 0.5f) {
        auto& c = e.addComponent<eng::SphereCollider>();
        c.radius = radius;
        return c;
    }
    eng::CapsuleCollider& capsule(eng::Entity& e, float radius, float height, int direction) {
        auto& c = e.addComponent<eng::CapsuleCollider>();
        c.radius = radius;
        c.height = height;
        c.direction = direction;
        return c;
    }
    // A dynamic body without gravity, so that only what a test does moves it.
    eng::Rigidbody& body(eng::Entity& e, float mass = 1.0f) {
        auto& rb = e.addComponent<eng::Rigidbody>();
        rb.mass = mass;
        rb.useGravity = false;
        rb.angularDrag = 0;
        return rb;
    }

    std::unique_ptr<eng::World> world;
};

inline void expectVecNear(eng::Vec3 actual, eng::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace gstest
