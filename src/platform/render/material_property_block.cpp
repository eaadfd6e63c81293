/*
 * Stores named colours in a small list searched from the front; SetColor overwrites a matching
 * entry before it appends, so a name occurs at most once.
 */
#include "platform/render/material_property_block.h"

namespace eng {

void MaterialPropertyBlock::SetColor(std::string_view name, Color value) {
    for (auto& [n, c] : colors_)
        if (n == name) {
            c = value;
            return;
        }
    colors_.emplace_back(std::string(name), value);
}

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    for (const auto& [n, c] : colors_)
        if (n == name) return c;
    // A stored clear black looks the same as a missing colour, so callers that must tell them
    // apart ask HasColor first.
    return {0, 0, 0, 0};
}

bool MaterialPropertyBlock::HasColor(std::string_view name) const {
    for (const auto& [n, c] : colors_)
        if (n == name) return true;
    return false;
}

}  // namespace eng
