/*
 * Fills the shared TypeRegistry with the interface's component classes, each under a fixed string
 * name.
 */
#include "platform/ui/ui_types.h"

#include "platform/scene/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace eng {

// The names are literals independent of the C++ class names: renaming a class leaves data files
// valid, while changing a string breaks those that use it.
void registerUiTypes() {
    auto& r = TypeRegistry::instance();
    r.addComponent<Canvas>("Canvas");
    r.addComponent<RectTransform>("RectTransform");
    r.addComponent<Image>("Image");
    r.addComponent<Text>("Text");
    r.addComponent<Button>("Button");
    r.addComponent<GraphicRaycaster>("GraphicRaycaster");
    r.addComponent<EventSystem>("EventSystem");
}

}  // namespace eng
