#include "platform/ui/event_system.h"

#include "platform/input/input.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "platform/ui/component_kind.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace eng {

namespace {
// `e` or its nearest ancestor with an active, enabled component implementing H.
template <class H>
Entity* findHandler(Entity* e) {
    for (; e; e = e->parent())
        for (Component* c : e->components())
            if (c->isActiveAndEnabled() && isComponentKind<H>(*c)) return e;
    return nullptr;
}
}  // namespace

EventSystem* EventSystem::current() {
    if (EventSystem* es = current_.get()) return es;
    World* w = World::currentOrNull();
    EventSystem* found = w ? w->findObjectOfType<EventSystem>() : nullptr;
    current_ = Ref<EventSystem>(found);
    return found;
}

void EventSystem::Awake() {
    if (!current_) current_ = Ref<EventSystem>(this);
}

void EventSystem::OnDestroy() {
    if (current_.get() == this) current_ = nullptr;  // the next current() looks for another
}

Graphic* EventSystem::raycast(Vec2 screenPoint) {
    UiSystem* ui = world().system<UiSystem>();
    return ui ? ui->raycast(screenPoint) : nullptr;
}

bool EventSystem::isPointerOverUi() { return raycast(Input::mousePosition()) != nullptr; }

void EventSystem::Update() {
    if (current() != this) return;
    const Vec2 pos = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        if (pressing_) release(lastPosition_, false);  // a release this system never saw
        press(pos);
        if (!isActiveAndEnabled()) return;
    }
    if (!pressing_) return;
    const bool held = Input::GetMouseButton(0);
    const bool up = Input::GetMouseButtonUp(0);
    if (pos != lastPosition_ && (held || up)) {
        drag(pos);
        if (!isActiveAndEnabled()) return;
    }
    // Not held without a release edge: the release happened while this system
    // was switched off. The targets still hear the release, but it is no click.
    if (up || !held) release(pos, up);
}

template <class H, class F>
void EventSystem::send(const Ref<Entity>& target, F call) {
    Entity* e = target.get();
    if (!e || !e->activeInHierarchy()) return;
    // Receivers are gathered first and looked up again before each call, as a
    // handler may destroy its neighbours. The list is a stack so that it keeps
    // its capacity and stays right if a handler ever causes another send.
    const size_t base = receivers_.size();
    for (Component* c : e->components())
        if (isComponentKind<H>(*c)) receivers_.push_back(Ref<Component>(c));
    const size_t end = receivers_.size();
    for (size_t i = base; i < end; ++i) {
        Component* c = receivers_[i].get();
        if (c && c->isActiveAndEnabled()) call(*dynamic_cast<H*>(c));
    }
    receivers_.resize(base);
}

void EventSystem::press(Vec2 position) {
    pressing_ = true;
    lastPosition_ = position;
    data_ = PointerEventData{};
    data_.position = data_.pressPosition = position;
    Graphic* g = raycast(position);
    Entity* hit = g ? &g->entity() : nullptr;
    downTarget_ = Ref<Entity>(findHandler<IPointerDownHandler>(hit));
    dragTarget_ = Ref<Entity>(findHandler<IDragHandler>(hit));
    upTarget_ = Ref<Entity>(findHandler<IPointerUpHandler>(hit));
    clickTarget_ = Ref<Entity>(findHandler<IPointerClickHandler>(hit));
    send<IPointerDownHandler>(downTarget_, [this](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::drag(Vec2 position) {
    data_.delta = position - lastPosition_;
    data_.position = position;
    lastPosition_ = position;
    send<IDragHandler>(dragTarget_, [this](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::release(Vec2 position, bool allowClick) {
    pressing_ = false;
    data_.delta = position - lastPosition_;
    data_.position = position;
    lastPosition_ = position;
    const Ref<Entity> up = upTarget_;
    const Ref<Entity> click = clickTarget_;
    downTarget_ = dragTarget_ = upTarget_ = clickTarget_ = nullptr;
    send<IPointerUpHandler>(up, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    if (!allowClick || !click) return;
    // Looked up after the up handlers ran: one that hides the element cancels the click.
    Graphic* g = raycast(position);
    Entity* over = findHandler<IPointerClickHandler>(g ? &g->entity() : nullptr);
    if (over && Ref<Entity>(over) == click)
        send<IPointerClickHandler>(click, [this](IPointerClickHandler& h) { h.OnPointerClick(data_); });
}

}  // namespace eng
