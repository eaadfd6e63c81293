#pragma once
// The collision test rig: every frame, one circle-box test, and its result on
// the debug log ("True" or "False").
#include <tuple>

#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "ropephysics/box_collider.h"
#include "ropephysics/circle_collider.h"

namespace gs::RopePhysics {

class CollisionTester : public eng::Component {
public:
    eng::Ref<BoxCollider> box;
    eng::Ref<CircleCollider> circle;

    static constexpr auto fields() {
        return std::tuple{eng::field("box", &CollisionTester::box), eng::field("circle", &CollisionTester::circle)};
    }

    // Nothing while either shape is missing.
    void Update() override;
};

}  // namespace gs::RopePhysics
