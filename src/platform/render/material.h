#pragma once
// Materials: what a renderer's slot is drawn with. The one property the game
// uses is the base colour, "_BaseColor", lit by the scene's light; an alpha
// below 1 blends. A material is either a design asset shared by every slot that
// names its file, or written in place in the slot:
//
//   "materials": ["design/materials/ghost_body.json", {"_BaseColor": "#FFD23F"}]
//
//   design/materials/ghost_body.json:
//   {"type": "Material", "fields": {"_BaseColor": [0.62, 0.86, 1.0, 1.0]}}
#include <memory>
#include <string>
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/field_io_fwd.h"
#include "platform/scene/fields.h"

namespace eng {

struct Material {
    Color baseColor{1, 1, 1, 1};

    static constexpr auto fields() { return std::tuple{field("_BaseColor", &Material::baseColor)}; }
};

// One slot of a renderer: a shared material asset (with its path) or its own.
class MaterialRef {
public:
    MaterialRef() = default;
    // A material of the slot's own.
    explicit MaterialRef(Material m) : material_(std::make_shared<Material>(m), "") {}
    // A shared design asset.
    explicit MaterialRef(AssetRef<Material> asset) : material_(std::move(asset)) {}

    // The material; a white default for an empty slot.
    const Material& get() const;
    const Material* operator->() const { return &get(); }
    // The asset's file, or "" for a material written in place.
    const std::string& path() const { return material_.path(); }

private:
    AssetRef<Material> material_;
};

template <>
struct FieldIO<MaterialRef> {
    static void read(const json& in, MaterialRef& out, LoadContext& ctx);
    static json write(const MaterialRef& m, const DumpContext& ctx);
};

}  // namespace eng
