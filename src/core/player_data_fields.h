#pragma once
// How the progress record appears in designers' data and in the state dump:
// {"currentLevel": 0, "currentMoney": 0, "upgrades": [{"key": "SuckRadius", "value": 2}]}.
// The record's members are PlayerData::fields(); this header adds the names of
// the upgrade types and the form of the upgrade map, which always starts
// empty, so data may only give an empty list.
#include "core/player_data.h"
#include "core/upgrade_type.h"
#include "platform/scene/field_io.h"

namespace gs {

inline constexpr eng::EnumEntry<UpgradeType> kUpgradeTypeEntries[] = {
    {UpgradeType::SuckRadius, "SuckRadius"},
    {UpgradeType::RopeLength, "RopeLength"},
    {UpgradeType::TankCapacity, "TankCapacity"},
};
inline const auto& enumEntries(UpgradeType) { return kUpgradeTypeEntries; }

}  // namespace gs

namespace eng {

template <>
struct FieldIO<gs::UpgradeMap> {
    static void read(const json& in, gs::UpgradeMap& out, LoadContext& ctx) {
        if (!in.is_array() || !in.empty()) ctx.fail("the upgrade map always starts empty: give [] or leave it out");
        out = gs::UpgradeMap();
    }
    static json write(const gs::UpgradeMap& m, const DumpContext& ctx) {
        json a = json::array();
        for (const auto& [type, level] : m) {
            json p = json::object();
            p["key"] = FieldIO<gs::UpgradeType>::write(type, ctx);
            p["value"] = level;
            a.push_back(std::move(p));
        }
        return a;
    }
};

}  // namespace eng
