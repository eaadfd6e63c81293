#pragma once
// GraphicRaycaster: lets the canvas on its entity receive pointer presses. The
// event system asks the raycasters of the canvases that draw now, top-most
// canvas first. A nested canvas without overrideSorting is hit-tested with its
// parent canvas and needs no raycaster of its own.
//
// Hits are tested against each graphic's rect (a Circle image is hit in its
// square); a fully transparent raycast target still takes presses, which is how
// an invisible blocker is made.
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace eng {

class Graphic;

class GraphicRaycaster : public Component {
public:
    // The last drawn (top-most) raycast-target graphic of this canvas under
    // `screenPoint`, or nullptr. Valid until the next destroy.
    Graphic* raycast(Vec2 screenPoint);

private:
    std::vector<Graphic*> graphics_;
};

}  // namespace eng
