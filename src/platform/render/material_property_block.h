#pragma once
// Per-renderer material values that override a material's own without
// changing the material (which other renderers may share). A renderer takes a
// copy of the block, for all its slots or for one slot (MeshRenderer).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/math.h"

namespace eng {

class MaterialPropertyBlock {
public:
    // Setting a property the block already holds reuses its storage, so
    // recolouring every frame does not allocate.
    void SetColor(std::string_view name, Color value);
    // The stored colour, or clear black (0, 0, 0, 0) when the block has none.
    Color GetColor(std::string_view name) const;
    bool HasColor(std::string_view name) const;
    bool isEmpty() const { return colors_.empty(); }
    void Clear() { colors_.clear(); }

private:
    std::vector<std::pair<std::string, Color>> colors_;
};

}  // namespace eng
