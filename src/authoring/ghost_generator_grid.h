#pragma once
// Places ghosts on a grid. For now a marker that designers attach to an entity:
// it has no fields and no behaviour yet.
#include "platform/scene/component.h"

namespace gs {

class GhostGeneratorGrid : public eng::Component {};

}  // namespace gs
