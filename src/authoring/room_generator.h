#pragma once
// Generates a room from its wall settings. For now a marker that designers attach to an entity:
// it has no fields and no behaviour yet.
#include "platform/scene/component.h"

namespace gs {

class RoomGenerator : public eng::Component {};

}  // namespace gs
