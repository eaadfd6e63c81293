#pragma once
// What a pointer handler is told, and the handler interfaces components inherit
// to take part in pointer events (see EventSystem for when each is called):
//
//   class Joystick : public eng::Component, public eng::IPointerDownHandler,
//                    public eng::IDragHandler, public eng::IPointerUpHandler { ... };
//
// The data is owned by the event system and rewritten for every event: read it
// during the call, copy what you need to keep.
#include "platform/base/math.h"
#include "platform/render/camera.h"
#include "platform/scene/handle.h"

namespace eng {

struct PointerEventData {
    Vec2 position{0, 0};       // screen pixels, origin bottom-left
    Vec2 pressPosition{0, 0};  // where the press began
    Vec2 delta{0, 0};          // movement since the previous event of this press
    // The camera of the canvas that was pressed; null for screen-space overlays.
    Ref<Camera> pressEventCamera;
    int pointerId = 0;  // 0: the primary pointer (left mouse button or first touch)
    int button = 0;     // 0: primary
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace eng
