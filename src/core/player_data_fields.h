#pragma once
// How the progress record appears in designers' data and in the state dump:
// {"currentLevel": 0, "currentMoney": 0, "upgrades": [{"key": "SuckRadius", "value": 2}]}.
// The record's members are PlayerData::fields(); this header adds the names of
// the upgrade types and the form of the upgrade map, which always starts
// empty, so data may only give an empty list.
#include "core/player_data.h"
#include "core/upgrade_type.h"
#include "platform/scene/field_io_fwd.h"
#include "platform/scene/fields.h"

namespace gs {

inline constexpr eng::EnumEntry<UpgradeType> kUpgradeTypeEntries[] = {
    {UpgradeType::SuckRadius, "SuckRadius"},
    {UpgradeType::RopeLength, "RopeLength"},
    {UpgradeType::TankCapacity, "TankCapacity"},
};
inline const auto& enumEntries(UpgradeType) { return kUpgradeTypeEntries; }

}  // namespace gs

namespace eng {

// Only [] is read: the map always starts empty. Written as a list of
// {"key": <upgrade name>, "value": <level>} in insertion order.
template <>
struct FieldIO<gs::UpgradeMap> {
    static void read(const json& in, gs::UpgradeMap& out, LoadContext& ctx);
    static json write(const gs::UpgradeMap& m, const DumpContext& ctx);
};

}  // namespace eng
