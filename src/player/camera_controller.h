#pragma once
// Moves the camera rig after the player's character with critically damped
// smoothing, and optionally turns it with the character. The camera's offset
// and angle come from where the camera sits under the rig in the scene.
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs {

class CameraController : public eng::Component {
public:
    eng::Ref<eng::Entity> player;
    bool followPlayerRotation = false;
    float positionSmoothTime = 0.3f;
    float rotationSmoothTime = 0.3f;
    eng::Vec3 positionVelocity{0, 0, 0};
    eng::Vec3 rotationVelocity{0, 0, 0};  // degrees per second, per axis

    static constexpr auto fields() {
        return std::tuple{eng::field("player", &CameraController::player),
                          eng::field("followPlayerRotation", &CameraController::followPlayerRotation),
                          eng::field("positionSmoothTime", &CameraController::positionSmoothTime).min(0),
                          eng::field("rotationSmoothTime", &CameraController::rotationSmoothTime).min(0),
                          eng::state("positionVelocity", &CameraController::positionVelocity),
                          eng::state("rotationVelocity", &CameraController::rotationVelocity)};
    }

    void Awake() override;
    void FixedUpdate() override;
};

}  // namespace gs
