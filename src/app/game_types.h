#pragma once
// The game's explicit list of component and design-asset types that data files may name.
namespace gs {
void registerGameTypes();
}
