#pragma once
// A level's three upgrade tables (a design asset). Row index = upgrade level.
#include <tuple>
#include <vector>

#include "core/upgrade_data.h"
#include "core/upgrade_type.h"
#include "platform/scene/fields.h"

namespace gs {

struct LevelData {
    std::vector<UpgradeData> suckRadiusUpgrades;
    std::vector<UpgradeData> ropeLengthUpgrades;
    std::vector<UpgradeData> tankCapacityUpgrades;

    static constexpr auto fields() {
        return std::tuple{eng::field("suckRadiusUpgrades", &LevelData::suckRadiusUpgrades).nonEmpty(),
                          eng::field("ropeLengthUpgrades", &LevelData::ropeLengthUpgrades).nonEmpty(),
                          eng::field("tankCapacityUpgrades", &LevelData::tankCapacityUpgrades).nonEmpty()};
    }

    // The table of `type`, or nullptr for a value that is none of the three.
    const std::vector<UpgradeData>* GetUpgradeData(UpgradeType type) const {
        switch (type) {
            case UpgradeType::SuckRadius: return &suckRadiusUpgrades;
            case UpgradeType::RopeLength: return &ropeLengthUpgrades;
            case UpgradeType::TankCapacity: return &tankCapacityUpgrades;
        }
        return nullptr;
    }
};

}  // namespace gs
