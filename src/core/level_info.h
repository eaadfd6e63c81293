#pragma once
// The live level: its upgrade tables and the ghosts still to be caught. It
// completes the level when the last ghost collected at set-up is caught.
#include <tuple>
#include <vector>

#include "core/level_data.h"
#include "core/upgrade_type.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs {

class Ghost;  // catching/ghost.h, a layer above: only handles are kept here

class LevelInfo : public eng::Component {
public:
    static inline eng::Ref<LevelInfo> Instance;

    int GhostsAmount = 0;  // ghosts found at set-up
    int GhostsCaught = 0;  // catches since set-up
    eng::AssetRef<LevelData> levelData;
    std::vector<eng::Ref<Ghost>> ghosts;  // not yet caught

    static constexpr auto fields() {
        return std::tuple{eng::state("GhostsAmount", &LevelInfo::GhostsAmount),
                          eng::state("GhostsCaught", &LevelInfo::GhostsCaught),
                          eng::field("levelData", &LevelInfo::levelData), eng::state("ghosts", &LevelInfo::ghosts)};
    }

    void Awake() override;
    void OnDestroy() override;
    void OnCaughtGhost(eng::Ref<Ghost> ghost);

    // Upgrade-table lookups; -1 means "no answer" (unknown type, negative or
    // past-the-end row, missing table).
    float GetValue(UpgradeType type, int upgradeId) const;
    int GetUpgradesCount(UpgradeType type) const;
    float GetCurrentUpgradeValue(UpgradeType type) const;
    int GetNextUpgradeCost(UpgradeType type) const;

private:
    int GetUpgradeCost(UpgradeType type, int upgradeId) const;
    const std::vector<UpgradeData>* Table(UpgradeType type) const;
};

}  // namespace gs
