#pragma once
// The on-screen stick. A press inside the joystick's rectangle moves the
// stick's background under the finger and shows it; dragging moves the handle
// away from the touch-down point, never beyond the movement range; releasing
// hides the stick and puts it back at rest. Each moment is raised as a
// JoystickAction. Positions are anchored positions in interface units, except
// the pointer's screen point.
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/rect_transform.h"
#include "player/joystick_action.h"

namespace gs {

class VirtualJoystick : public eng::Component,
                        public eng::IPointerDownHandler,
                        public eng::IDragHandler,
                        public eng::IPointerUpHandler {
public:
    eng::Event<JoystickAction> OnStarted;
    eng::Event<JoystickAction> OnPerformed;
    eng::Event<JoystickAction> OnCanceled;

    float _movementRange = 50;  // interface units; drag offsets are divided by it
    eng::Ref<eng::RectTransform> _background;
    eng::Ref<eng::RectTransform> _handle;
    eng::Vec3 _startPos{0, 0, 0};
    eng::Vec2 _pointerDownPos{0, 0};
    eng::Ref<eng::RectTransform> _baseRect;

    static constexpr auto fields() {
        return std::tuple{eng::field("_movementRange", &VirtualJoystick::_movementRange).above(0),
                          eng::field("_background", &VirtualJoystick::_background),
                          eng::field("_handle", &VirtualJoystick::_handle),
                          eng::state("_startPos", &VirtualJoystick::_startPos),
                          eng::state("_pointerDownPos", &VirtualJoystick::_pointerDownPos),
                          eng::state("_baseRect", &VirtualJoystick::_baseRect)};
    }

    float MovementRange() const { return _movementRange; }
    void SetMovementRange(float range) { _movementRange = range; }

    void Start() override;
    void SetVisible(bool visible);

    // The toolkit's notifications for the joystick's rectangle.
    void OnPointerDown(eng::PointerEventData& eventData) override { OnPointerDown(&eventData); }
    void OnDrag(eng::PointerEventData& eventData) override { OnDrag(&eventData); }
    void OnPointerUp(eng::PointerEventData& eventData) override { OnPointerUp(&eventData); }
    // The same, callable by name with a pointer event that may be missing:
    // a null event throws std::invalid_argument naming "eventData" and changes nothing.
    void OnPointerDown(eng::PointerEventData* eventData);
    void OnDrag(eng::PointerEventData* eventData);
    void OnPointerUp(eng::PointerEventData* eventData);

private:
    eng::Vec2 ScreenPointToAnchoredPosition(const eng::Ref<eng::Camera>& cam, eng::Vec2 screenPosition);
};

}  // namespace gs
