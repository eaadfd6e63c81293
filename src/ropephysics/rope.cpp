/*
 * Moves the nodes by position alone: velocity is the difference between a node's current and
 * previous position, so whatever shifts position without touching prevPosition also changes the
 * speed of the next Simulate. Spacing corrections and collision pushes both act this way.
 * Collisions can displace the pinned end nodes too, and the next ApplyConstraints puts them back
 * wherever the pin's entity still exists.
 */
#include "ropephysics/rope.h"

#include <span>

#include "platform/physics2d/physics2d.h"
#include "ropephysics/circle_collider.h"
#include "ropephysics/plane_math.h"

namespace gs::RopePhysics {

Rope::Rope(eng::Ref<eng::Entity> startConstraint, eng::Ref<eng::Entity> endConstraint, float nodeDistance,
           float nodeRadius, float gravity)
    : _startConstraint(startConstraint),
      _endConstraint(endConstraint),
      _nodeDistance(nodeDistance),
      _nodeRadius(nodeRadius),
      _gravity(0.0f, -gravity) {}

void Rope::AddNode(eng::Vec3 position) { nodes.emplace_back(PlaneXY(position)); }

void Rope::InsertNode(int index) {
    // With four nodes only 1 and 2 pass, which keeps the new node between existing ones and makes
    // index - 1 valid.
    if (index < 1 || index > NodeCount() - 2) return;
    const size_t i = static_cast<size_t>(index);
    const eng::Vec2 mid = (nodes[i - 1].position + nodes[i].position) * 0.5f;
    nodes.insert(nodes.begin() + index, RopeNode(mid));
}

void Rope::RemoveNode() {
    if (!nodes.empty()) nodes.pop_back();
}

void Rope::Simulate(float dt) {
    for (int i = 1; i < NodeCount() - 1; ++i) {
        RopeNode& n = nodes[static_cast<size_t>(i)];
        // This is displacement per step, not per second, so steady motion relies on dt staying the
        // same between calls.
        const eng::Vec2 velocity = n.position - n.prevPosition;
        n.prevPosition = n.position;
        // From rest with dt 0.1 and gravity 10, a node drops 0.1 in the first step and 0.2 in the
        // second.
        n.position = n.position + velocity + dt * dt * _gravity;
    }
}

void Rope::ApplyConstraints() {
    if (nodes.empty()) return;
    if (const eng::Entity* s = _startConstraint.get()) nodes.front().position = PlaneXY(s->position());
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        RopeNode& a = nodes[i];
        RopeNode& b = nodes[i + 1];
        const eng::Vec2 ab = a.position - b.position;
        const float d = glm::length(ab);
        // Two nodes on one spot (W adds a node where the last one is): a is put
        // above b, as a hanging rope would have it.
        const eng::Vec2 n = DirectionOr(ab, eng::Vec2(0.0f, 1.0f));
        // Points from b to a when the gap is too long and the other way when too short. With
        // spacing 1 and a gap of 1.4 its length is 0.4: b takes all of it in the first gap, and
        // each node takes 0.2 in later ones.
        const eng::Vec2 c = (d - _nodeDistance) * n;
        if (i == 0) {
            b.position = b.position + c;
        } else {
            a.position = a.position - c * 0.5f;
            b.position = b.position + c * 0.5f;
        }
    }
    // Pinning last makes the end exact but can leave the final gap off its spacing; further passes
    // spread that error along the chain.
    if (const eng::Entity* e = _endConstraint.get()) nodes.back().position = PlaneXY(e->position());
}

bool Rope::Resolve(RopeNode& node, CircleCollider& collider) const {
    const eng::Vec2 p = collider.position;
    const eng::Vec2 q = node.position;
    const float r = collider.Radius();
    const float d = glm::length(p - q);
    if (d >= r + _nodeRadius) return false;
    // A node right on the collider's centre goes up, the collider down.
    const eng::Vec2 n = DirectionOr(p - q, eng::Vec2(0.0f, -1.0f));
    // The factor is negative on overlap, so c points from the collider to the node. Radii 1 and
    // 0.1 at distance 0.9 give a push of 0.2, or 0.1 each when the collider is free to move.
    eng::Vec2 c = (d - r - _nodeRadius) * n;
    if (!collider.isKinematic) {
        c = c * 0.5f;
        // Nodes resolved later meet the collider at this new position, so node order affects the
        // result.
        collider.position = p - c;
    }
    node.position = q + c;
    return true;
}

void Rope::LiftToFloor(RopeNode& node) const {
    if (node.position.y < _nodeRadius) node.position.y = _nodeRadius;
}

void Rope::CheckCollisions(CircleCollider& collider, int /*subSteps*/) {
    for (RopeNode& node : nodes)
        if (Resolve(node, collider)) LiftToFloor(node);
}

void Rope::CheckCollisions() {
    eng::Physics2D& physics = eng::Physics2D::get();
    for (RopeNode& node : nodes) {
        const int found = physics.OverlapCircle(node.position, 3.0f * _nodeRadius, eng::Physics2D::kAllLayers,
                                                std::span<eng::Ref<eng::Shape2D>>(_colliderBuffer));
        // The buffer is reused for each node, so only the first `found` entries belong to this
        // query.
        for (int k = 0; k < found; ++k) {
            eng::Shape2D* shape = _colliderBuffer[static_cast<size_t>(k)].get();
            if (!shape) continue;
            if (CircleCollider* collider = shape->getComponent<CircleCollider>()) Resolve(node, *collider);
        }
        // Done after the pushes, since one of them may have driven the node below the floor.
        LiftToFloor(node);
    }
}

}  // namespace gs::RopePhysics
