#pragma once
// A set of layers (0..31) as bits: bit n set means layer n is in the set. An
// entity's layer (Entity::layer) places its colliders; queries take a mask and
// find only colliders whose layer is in it.
//
// In data a mask is a whole number (the bits) or a list of layer numbers:
//   "obstacleMask": 6          (layers 1 and 2)
//   "obstacleMask": [1, 2]     (the same)
// The dump writes the number.
#include <cstdint>
#include <initializer_list>

#include "platform/scene/field_io_fwd.h"

namespace eng {

struct LayerMask {
    static constexpr int kLayerCount = 32;

    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}

    static constexpr LayerMask All() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask None() { return LayerMask(0u); }
    // The mask of one layer; a layer outside 0..31 gives the empty mask.
    static constexpr LayerMask Layer(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask();
    }
    static constexpr LayerMask Layers(std::initializer_list<int> layers) {
        LayerMask m;
        for (int l : layers) m.value |= Layer(l).value;
        return m;
    }

    // False for layers outside 0..31.
    constexpr bool contains(int layer) const { return (value & Layer(layer).value) != 0; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

template <>
struct FieldIO<LayerMask> {
    static void read(const json& in, LayerMask& out, LoadContext& ctx);
    static json write(const LayerMask& m, const DumpContext& ctx);
};

}  // namespace eng
