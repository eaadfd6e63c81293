#include "player/camera_controller.h"

#include "platform/base/time.h"
#include "platform/physics/motion_math.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "player/player_controller.h"

namespace gs {

void CameraController::Awake() {
    if (player) return;
    if (PlayerController* pc = world().findObjectOfType<PlayerController>()) player = pc->entityRef();
}

void CameraController::FixedUpdate() {
    eng::Entity* target = player.get();
    if (!target) return;
    // The rig runs in the physics step (it follows a body) but advances by
    // the real frame time, so a slowed game does not drag the camera along.
    const float dt = eng::Time::unscaledDeltaTime;
    eng::Entity& rig = entity();
    rig.setPosition(eng::SmoothDamp(rig.position(), target->position(), positionVelocity, positionSmoothTime, dt));
    if (followPlayerRotation) {
        // Plain numbers on purpose: crossing 359 -> 0 turns the long way, as
        // the designers tuned the follow against.
        const eng::Vec3 from = rig.eulerAngles();
        const eng::Vec3 to = target->eulerAngles();
        eng::Vec3 e;
        e.x = eng::SmoothDamp(from.x, to.x, rotationVelocity.x, rotationSmoothTime, dt);
        e.y = eng::SmoothDamp(from.y, to.y, rotationVelocity.y, rotationSmoothTime, dt);
        e.z = eng::SmoothDamp(from.z, to.z, rotationVelocity.z, rotationSmoothTime, dt);
        rig.setEulerAngles(e);
    }
}

}  // namespace gs
