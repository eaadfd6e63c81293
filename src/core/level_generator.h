#pragma once
// Spawns the level template for the current level number when the scene starts.
#include <tuple>

#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace gs {

class LevelGenerator : public eng::Component {
public:
    // Set when the scene already holds its level: nothing is spawned.
    bool doNotInstantiateLevel = false;

    static constexpr auto fields() {
        return std::tuple{eng::field("doNotInstantiateLevel", &LevelGenerator::doNotInstantiateLevel)};
    }

    // Start runs after every creation hook of the scene, so the level's own
    // components are created after the scene's screens have subscribed.
    void Start() override;
    void SpawnLevel();
};

}  // namespace gs
