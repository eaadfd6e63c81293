#pragma once
// Places ghosts at random. For now a marker that designers attach to an entity:
// it has no fields and no behaviour yet.
#include "platform/scene/component.h"

namespace gs {

class GhostGeneratorRandom : public eng::Component {};

}  // namespace gs
