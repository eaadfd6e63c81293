/*
 * Turns pointer events into a stick direction by doing all arithmetic in the background's anchored
 * space. A press converts the screen point, stores it in _pointerDownPos and parks the background
 * there; each drag converts its own point the same way and subtracts the stored one. Start has to
 * run first, since it captures the base rectangle the conversion needs and the rest position that
 * a release restores. Handlers move the rectangles before raising their event.
 */
#include "player/virtual_joystick.h"

#include <stdexcept>

#include "platform/scene/entity.h"
#include "platform/ui/rect_transform_utility.h"

namespace gs {

namespace {
void requireEvent(const eng::PointerEventData* eventData) {
    if (!eventData) throw std::invalid_argument("Value cannot be null. (Parameter 'eventData')");
}
}  // namespace

void VirtualJoystick::Start() {
    if (eng::RectTransform* bg = _background.get()) {
        const eng::Vec2 p = bg->anchoredPosition();
        _startPos = {p.x, p.y, 0};
    }
    _baseRect = eng::Ref<eng::RectTransform>(getComponent<eng::RectTransform>());
}

void VirtualJoystick::SetVisible(bool visible) {
    if (eng::RectTransform* bg = _background.get()) bg->entity().setActive(visible);
    if (eng::RectTransform* h = _handle.get()) h->entity().setActive(visible);
}

eng::Vec2 VirtualJoystick::ScreenPointToAnchoredPosition(const eng::Ref<eng::Camera>& cam, eng::Vec2 screenPosition) {
    eng::RectTransform* base = _baseRect.get();
    eng::RectTransform* bg = _background.get();
    eng::Vec2 local{0, 0};
    // Without a base rectangle, or when the conversion fails, the result is (0, 0).
    if (!base || !eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(*base, screenPosition, cam, local))
        return {0, 0};
    const eng::Vec2 size = base->sizeDelta();
    const eng::Vec2 pivot = base->pivot();
    const eng::Vec2 anchor = bg ? bg->anchorMax() : eng::Vec2(0, 0);
    // The local point is measured from the pivot. Adding pivot * size measures it from the
    // lower-left corner, and subtracting size * anchor from the background's anchor. With width
    // 400, pivot 0.5 and anchor 0, a local x of -150 becomes 50.
    return local - size * anchor + pivot * size;
}

void VirtualJoystick::OnPointerDown(eng::PointerEventData* eventData) {
    requireEvent(eventData);
    SetVisible(true);
    const eng::Vec2 p = ScreenPointToAnchoredPosition(eventData->pressEventCamera, eventData->position);
    _pointerDownPos = p;
    if (eng::RectTransform* bg = _background.get()) bg->setAnchoredPosition(p);
    OnStarted.raise(JoystickAction({0, 0}, true, false));
}

void VirtualJoystick::OnDrag(eng::PointerEventData* eventData) {
    requireEvent(eventData);
    const eng::Vec2 p = ScreenPointToAnchoredPosition(eventData->pressEventCamera, eventData->position);
    eng::Vec2 offset = p - _pointerDownPos;
    const float length = glm::length(offset);
    // Shortens the offset but keeps its direction: with range 50, (60, 80) of length 100 becomes
    // (30, 40), raised below as (0.6, 0.8).
    if (length > _movementRange) offset *= _movementRange / length;
    if (eng::RectTransform* h = _handle.get()) h->setAnchoredPosition(offset);
    OnPerformed.raise(JoystickAction(offset / _movementRange, false, false));
}

void VirtualJoystick::OnPointerUp(eng::PointerEventData* eventData) {
    requireEvent(eventData);
    SetVisible(false);
    if (eng::RectTransform* bg = _background.get()) bg->setAnchoredPosition({_startPos.x, _startPos.y});
    if (eng::RectTransform* h = _handle.get()) h->setAnchoredPosition({0, 0});
    OnCanceled.raise(JoystickAction({0, 0}, false, true));
}

}  // namespace gs
