/*
 * Pushes the configured width and height onto the engine box. Awake looks the box up before
 * applying them, because ApplyProperties skips an unset _box.
 */
#include "ropephysics/box_collider.h"

namespace gs::RopePhysics {

void BoxCollider::Awake() {
    RopeCollider::Awake();
    if (!_box) {
        if (auto* box = dynamic_cast<eng::BoxShape2D*>(_collider.get())) _box = box;
    }
    ApplyProperties();
}

eng::Vec2 BoxCollider::Size() const {
    const eng::BoxShape2D* box = _box.get();
    return box ? box->size : eng::Vec2(0, 0);
}

// Follows the engine box, not the fields: size (3, 4) gives 5.
float BoxCollider::CollisionRange() const { return glm::length(Size()); }

bool BoxCollider::CheckCollisions(RopeCollider& /*other*/) { return false; }

void BoxCollider::ApplyProperties() {
    RopeCollider::ApplyProperties();
    if (eng::BoxShape2D* box = _box.get()) box->size = eng::Vec2(_width, _height);
}

}  // namespace gs::RopePhysics
