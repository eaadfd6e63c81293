#pragma once
// Button: raises onClick when pressed and released over it (see EventSystem),
// while it is interactable. A button that is not interactable takes the press
// (nothing behind it is clicked) but does nothing, and looks dimmed: its target
// graphic's colour is multiplied by disabledColor.
//
//   button.onClick.add<&PopUp::OnContinue>(this);     // in Awake
//   button.onClick.remove<&PopUp::OnContinue>(this);  // in OnDestroy
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/ui/pointer_event_data.h"

namespace eng {

class Graphic;

class Button : public Component, public IPointerClickHandler {
public:
    static constexpr auto fields() {
        return std::tuple{field("interactable", &Button::interactable_),
                          field("targetGraphic", &Button::targetGraphic_),
                          field("disabledColor", &Button::disabledColor_)};
    }

    Event<> onClick;

    void Awake() override;
    void OnValidate() override { applyLook(); }
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& eventData) override;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // The graphic that shows the button's state; by default the first graphic on
    // the button's entity.
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void setTargetGraphic(Graphic* g);
    Color disabledColor() const { return disabledColor_; }

private:
    void applyLook();

    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    Color disabledColor_{0.5f, 0.5f, 0.5f, 0.5f};
    Ref<Graphic> tinted_;  // the graphic whose tint this button last set
};

}  // namespace eng
