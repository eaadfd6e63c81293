/*
 * Resolves a material slot to a usable material and converts it to and from JSON, where a string
 * names a shared asset and an object holds the slot's own values.
 */
#include "platform/render/material.h"

#include "platform/scene/field_io.h"

namespace eng {

const Material& MaterialRef::get() const {
    static const Material kDefault;
    return material_ ? *material_ : kDefault;
}

void FieldIO<MaterialRef>::read(const json& in, MaterialRef& out, LoadContext& ctx) {
    if (in.is_object()) {
        Material m;
        readFields(in, m, ctx);
        out = MaterialRef(m);
        return;
    }
    if (!in.is_string()) detail::wrongType(in, "a material file or {\"_BaseColor\": ...}", ctx);
    const std::string path = detail::readAssetPath(in, ctx);
    // An empty path leaves the slot empty, and get() then supplies the default.
    out = path.empty() ? MaterialRef() : MaterialRef(detail::loadAssetField<Material>(path, ctx));
}

json FieldIO<MaterialRef>::write(const MaterialRef& m, const DumpContext& ctx) {
    if (!m.path().empty()) return m.path();
    // An empty slot has no path either, so it is written out as an in-place material with the
    // default's values.
    return writeFields(m.get(), ctx);
}

}  // namespace eng
