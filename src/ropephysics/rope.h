#pragma once
// A Verlet rope in the plane (x right, y up, gravity towards -y): a chain of
// point nodes, the first pinned to one entity and the last to another, kept at
// a fixed spacing, pushed about by circle colliders, never below the floor
// y = NodeRadius. A plain object: the rope never steps itself; its owner calls
// the step operations in whatever order and as often as it likes.
//
// 3D positions enter the rope as their (x, y), dropping z.
#include <array>
#include <vector>

#include "platform/base/math.h"
#include "platform/physics2d/shape2d.h"
#include "platform/scene/entity.h"
#include "platform/scene/handle.h"
#include "ropephysics/rope_node.h"

namespace gs::RopePhysics {

class CircleCollider;

class Rope {
public:
    static constexpr int ColliderBufferSize = 16;

    // `gravity` is a magnitude: the rope falls with (0, -gravity).
    Rope(eng::Ref<eng::Entity> startConstraint, eng::Ref<eng::Entity> endConstraint, float nodeDistance,
         float nodeRadius, float gravity);

    // The chain from the start end to the far end. Nodes come and go only
    // through AddNode, InsertNode and RemoveNode.
    std::vector<RopeNode> nodes;

    int NodeCount() const { return static_cast<int>(nodes.size()); }
    // Spacing times the node count (not the number of gaps).
    float Length() const { return _nodeDistance * static_cast<float>(NodeCount()); }
    float NodeRadius() const { return _nodeRadius; }

    // Appends a node at rest at the (x, y) of `position`.
    void AddNode(eng::Vec3 position);
    // For 1 <= index <= NodeCount - 2: a node at rest halfway between the nodes
    // now at index - 1 and index, inserted at index. Any other index does nothing.
    void InsertNode(int index);
    // Drops the last node; nothing on an empty rope.
    void RemoveNode();

    // One Verlet step of the inner nodes (the end nodes belong to the pins).
    void Simulate(float dt);
    // One pass: pin the first node, space every gap, pin the last node. A pin
    // whose entity is gone is skipped.
    void ApplyConstraints();
    // Every node against one collider; a node that was pushed is lifted to the
    // floor. `subSteps` has no effect.
    void CheckCollisions(CircleCollider& collider, int subSteps);
    // Every node against the circle colliders near it (found by the 2D physics'
    // overlap query, 16 at most); every node is lifted to the floor.
    void CheckCollisions();

private:
    // Pushes node and collider apart; true when they overlapped.
    bool Resolve(RopeNode& node, CircleCollider& collider) const;
    void LiftToFloor(RopeNode& node) const;

    eng::Ref<eng::Entity> _startConstraint;
    eng::Ref<eng::Entity> _endConstraint;
    float _nodeDistance;
    float _nodeRadius;
    eng::Vec2 _gravity;
    std::array<eng::Ref<eng::Shape2D>, ColliderBufferSize> _colliderBuffer;
};

}  // namespace gs::RopePhysics
