/*
 * Reads and writes the upgrade map as JSON, accepting only an empty list and writing one object
 * per entry.
 */
#include "core/player_data_fields.h"

#include <utility>

#include "platform/scene/field_io.h"

namespace eng {

void FieldIO<gs::UpgradeMap>::read(const json& in, gs::UpgradeMap& out, LoadContext& ctx) {
    if (!in.is_array() || !in.empty()) ctx.fail("the upgrade map always starts empty: give [] or leave it out");
    // A fresh map also resets version and hashSize to 0, which clear() would not do.
    out = gs::UpgradeMap();
}

json FieldIO<gs::UpgradeMap>::write(const gs::UpgradeMap& m, const DumpContext& ctx) {
    json a = json::array();
    for (const auto& [type, level] : m) {
        json p = json::object();
        p["key"] = FieldIO<gs::UpgradeType>::write(type, ctx);
        p["value"] = level;
        a.push_back(std::move(p));
    }
    return a;
}

}  // namespace eng
