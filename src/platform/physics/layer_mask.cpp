#include "platform/physics/layer_mask.h"

#include <cstdint>
#include <string>

#include "platform/scene/field_io.h"

namespace eng {

void FieldIO<LayerMask>::read(const json& in, LayerMask& out, LoadContext& ctx) {
    if (in.is_array()) {
        LayerMask m;
        for (const json& e : in) {
            if (!e.is_number_integer()) detail::wrongType(in, "a list of layer numbers", ctx);
            const int64_t layer = e.get<int64_t>();
            if (layer < 0 || layer >= LayerMask::kLayerCount)
                ctx.fail("layer " + std::to_string(layer) + " is outside 0..31");
            m = m | LayerMask::Layer(static_cast<int>(layer));
        }
        out = m;
        return;
    }
    // -1 (every bit) is a common way to write "all layers", so signed 32-bit
    // values are taken as their bit pattern.
    int64_t bits = 0;
    FieldIO<int64_t>::read(in, bits, ctx);
    if (bits < INT32_MIN || bits > int64_t(UINT32_MAX)) ctx.fail("a layer mask needs at most 32 bits");
    out = LayerMask(static_cast<uint32_t>(bits));
}

json FieldIO<LayerMask>::write(const LayerMask& m, const DumpContext&) { return m.value; }

}  // namespace eng
