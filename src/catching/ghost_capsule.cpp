#include "catching/ghost_capsule.h"

namespace gs {

void GhostCapsule::Start() {}
void GhostCapsule::OnValidate() {}
void GhostCapsule::Destroy() {}
void GhostCapsule::SetColor() {}
void GhostCapsule::OnShrinkComplete() {}

}  // namespace gs
