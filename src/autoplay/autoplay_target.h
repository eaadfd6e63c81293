#pragma once
// The autoplay player's goal for one frame: a button to tap, a place to walk
// to, or nothing to do (the finger lifts and waits).
#include "platform/base/math.h"
#include "platform/scene/entity.h"
#include "platform/scene/handle.h"

namespace gs {

struct AutoplayTarget {
    enum class Kind {
        Wait,
        StartButton,
        FirstTouch,     // a tap on the joystick, which starts the level
        NextButton,
        RetryButton,
        UpgradeButton,
        Ghost,
        SellZone,
        UpgradeZone,
    };
    Kind kind = Kind::Wait;
    eng::Vec2 press{0, 0};         // the taps: the screen point
    eng::Vec3 place{0, 0, 0};      // the walks: where to, in the world
    eng::Ref<eng::Entity> entity;  // the ghost or zone walked to
    bool arrived = false;          // a zone: the player stands at its centre
    int upgrade = -1;              // UpgradeButton: the UpgradeType bought

    bool IsTap() const {
        return kind == Kind::StartButton || kind == Kind::FirstTouch || kind == Kind::NextButton ||
               kind == Kind::RetryButton || kind == Kind::UpgradeButton;
    }
    bool IsWalk() const { return kind == Kind::Ghost || kind == Kind::SellZone || kind == Kind::UpgradeZone; }
    bool SameGoal(const AutoplayTarget& o) const { return kind == o.kind && entity == o.entity; }
};

const char* AutoplayTargetKindName(AutoplayTarget::Kind kind);

}  // namespace gs
