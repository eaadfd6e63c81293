#pragma once
// Building entities from designers' JSON. See docs/DATA.md for the format.
//
// Scene file:    {"entities": [ <entity>, ... ]}
// Template file: <entity>   (one root entity)
// <entity>:      {"name": "Player", "tag": "Player", "layer": 0, "active": true,
//                 "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or
//                 [x, y, z, w], "scale": [x, y, z],
//                 "components": [{"type": "GhostSucker", "enabled": true, "fields": {...}}],
//                 "children": [ <entity>, ... ],
//                 "template": "templates/capsule.json"}   (copy a template here; the
//                                                          other keys then override it)
//
// Entity references in fields are paths from the file's roots ("Player/Vacuum/Mouth");
// in a template the first segment is the template's root. Every error is a DataError
// naming the file, the entity path, the component and the field.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/assets.h"

namespace eng {

class World;
class Entity;

struct TemplateData {
    std::string path;
    std::string rootName;
    nlohmann::ordered_json root;
};

// Whether a build runs the validation hooks (Component::OnValidate), once the
// file's references are resolved. They belong where a designer's file is read
// and checked: a scene being loaded (the templates it copies included) and a
// template checked at its first load. A copy that the game makes while it runs
// skips them: its data was checked then, and the code that makes the copy
// may still be about to give it its data.
enum class Validation { Run, Skip };

// Builds a scene file's entities into `world`, validates them and runs their
// creation hooks.
void buildScene(World& world, const std::string& file);
// Builds a copy of a template (no creation hooks run); returns its root.
Entity& buildTemplate(World& world, const TemplateData& data, Entity* parent, Validation validation);
// Builds one entity tree from JSON of `file` (no creation hooks run; references
// resolved within the tree).
Entity& buildEntityTree(World& world, const nlohmann::ordered_json& entityJson, const std::string& file,
                        Entity* parent, Validation validation = Validation::Run);

// Checks a scene file completely (every entity, component, field, reference,
// template and asset it names) without keeping anything. DataError on bad data.
void validateSceneFile(const std::string& file);
// The same for a scene given as text (fuzzing, tests).
void validateSceneText(const std::string& file, const std::string& text);

}  // namespace eng
