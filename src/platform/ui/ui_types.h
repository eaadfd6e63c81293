#pragma once
// Registers the interface toolkit's components by the names data files use:
// Canvas, RectTransform, Image, Text, Button, GraphicRaycaster, EventSystem.
// Calling it again is harmless.
namespace eng {
void registerUiTypes();
}
