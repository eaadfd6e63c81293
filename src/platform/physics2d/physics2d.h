#pragma once
// The 2D physics world: the shapes of every CircleShape2D and BoxShape2D of a
// World, and the queries game code asks of them. It simulates nothing (no
// gravity, no contacts): shapes are placed by their entities (shape2d.h), and
// the world exists to answer ray casts, circle casts and overlap queries.
//
// Reached through Physics2D::get(), which makes it on first use. It steps in
// step 3 of the frame, after the 3D physics (WorldSystem::fixedStep), where it
// brings every shape to its entity; every query does the same first, so a query
// always sees where the entities are now.
//
// Queries filter by layer mask: a shape is found when bit `layer` of the mask
// is set (kAllLayers finds every shape). Directions need not be unit length;
// a zero direction sweeps nothing. Touching is not overlapping.
//
// Starting inside: a ray whose origin lies in a shape, or a circle cast whose
// circle already overlaps one at the origin, hits that shape at distance 0.
// Its normal then points from the shape's nearest surface point to the origin,
// or against the direction when the origin is inside the shape (no surface
// normal can be told there).
//
// Precision: ray casts and overlaps are exact; circle casts are found to within
// Box2D's contact tolerance (0.0025 units), so a circle that passes closer than
// that to a shape counts as touching it.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/base/math.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace eng {

class Shape2D;

// The result of a ray cast or circle cast. A miss is all zero with a null collider.
struct RaycastHit2D {
    bool hit = false;
    Vec2 point{0, 0};     // contact point on the shape's surface
    Vec2 centroid{0, 0};  // circle cast: centre of the swept circle at contact; ray: the point
    Vec2 normal{0, 0};    // unit surface normal at the contact, pointing out of the shape
    float distance = 0;   // travelled from the origin to the contact
    float fraction = 0;   // distance / the cast's distance (0 for a zero-length cast)
    Ref<Shape2D> collider;

    explicit operator bool() const { return hit; }
};

class Physics2D final : public WorldSystem {
public:
    static constexpr int kOrder = SystemOrder::Physics2D;

public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

    // The 2D physics of World::current() (or of `world`), made and added to it
    // on first use. Valid as long as that world lives.
    static Physics2D& get();
    static Physics2D& get(World& world);

    Physics2D();
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // The first shape met by a ray from `origin` along `direction` within
    // `distance` units.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask = kAllLayers);
    // The first shape met by a circle of `radius` swept from `origin` along
    // `direction` for `distance` units. `centroid` is where the circle's centre
    // is at contact; `distance` is how far it travelled.
    RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                            uint32_t layerMask = kAllLayers);
    // Writes the shapes overlapping the circle into `results`, at most
    // results.size() of them (further ones are dropped), and returns how many it
    // wrote. The order is the broad phase's: stable while the shapes stay put.
    // Allocates nothing.
    int OverlapCircle(Vec2 point, float radius, uint32_t layerMask, std::span<Ref<Shape2D>> results);

    // Brings every shape to its entity now. Queries and fixedStep do this themselves.
    void syncShapes();
    // Shapes in the world, enabled or not.
    int shapeCount() const;

    // Called by Shape2D's creation and destruction hooks.
    void add(Shape2D& shape);
    void remove(Shape2D& shape);

    void fixedStep(float dt) override;

    // The Box2D side, private to the engine's .cpp files.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
