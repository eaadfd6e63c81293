#pragma once
// EventSystem: the current event dispatcher. In its Update it reads the primary
// pointer from Input and sends pointer events to interface elements:
//
//   press    the top-most raycast-target graphic under the pointer is found
//            (UiSystem::raycast). Its entity, or the nearest ancestor whose
//            components implement IPointerDownHandler, gets OnPointerDown on each
//            such component. The up, drag and click targets are found the same
//            way from the same graphic and kept for the press.
//   drag     while held, each frame the pointer moved: OnDrag to the drag target.
//   release  OnPointerUp to the up target, then OnPointerClick to the click
//            target if the graphic under the release point leads to the same
//            click target (press and release over it).
// A tap that goes down and up between two frames is a press and a release in
// the same Update. Only components that are active and enabled hear events; a
// handler may destroy or deactivate anything, including the targets and the
// event system itself: the targets are kept as handles and looked up again for
// every call.
//
// Several event systems may exist; only current() dispatches. current() is the
// first one created that still lives, or else the first active one found.
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/ui/pointer_event_data.h"

namespace eng {

class Graphic;

class EventSystem : public Component {
public:
    static EventSystem* current();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The top-most raycast-target graphic under `screenPoint`, or nullptr.
    Graphic* raycast(Vec2 screenPoint);
    // True when the pointer is over a raycast target (game code ignores such
    // presses so that a tap on a button does not also steer the character).
    bool isPointerOverUi();
    // True between a press and its release.
    bool pressing() const { return pressing_; }
    const PointerEventData& pointerData() const { return data_; }

private:
    void press(Vec2 position);
    void drag(Vec2 position);
    void release(Vec2 position, bool allowClick);
    // Sends to the components of `target` implementing H, with `call(handler)`.
    template <class H, class F>
    void send(const Ref<Entity>& target, F call);

    static inline Ref<EventSystem> current_;

    PointerEventData data_;
    bool pressing_ = false;
    Vec2 lastPosition_{0, 0};
    Ref<Entity> downTarget_, dragTarget_, upTarget_, clickTarget_;
    std::vector<Ref<Component>> receivers_;
};

}  // namespace eng
