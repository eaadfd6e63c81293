#pragma once
// The state snapshot written by --dump: {"frame": F, "entities": [...]}, one
// object per entity in hierarchy order with its path, name, tag, active (in
// hierarchy), world position, rotation [x, y, z, w], scale, and components with
// every registered field. Outside tools read this shape; keep it stable.
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class World;

nlohmann::ordered_json dumpWorld(const World& world, long long frame);
// False with `error` when the file cannot be written.
bool writeDump(const World& world, long long frame, const std::string& path, std::string& error);

}  // namespace eng
