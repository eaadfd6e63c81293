/*
 * Instantiates the level template that GameDesign chooses, unless the scene already holds its
 * level, and then raises OnLevelGenerated.
 */
#include "core/level_generator.h"

#include "core/game_design.h"
#include "core/game_events.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace gs {

void LevelGenerator::Start() { SpawnLevel(); }

void LevelGenerator::SpawnLevel() {
    if (!doNotInstantiateLevel) {
        GameDesign* design = GameDesign::Instance.get();
        eng::Template level = design ? design->GetLevelToSpawn() : eng::Template();
        if (level)
            world().instantiate(level);
        else
            eng::Debug::LogError("LevelGenerator: no GameDesign with a level template, nothing spawned");
    }
    // Raised on every path, even when nothing was spawned, so it does not prove that a level
    // exists.
    GameEvents::OnLevelGenerated.raise();
}

}  // namespace gs
