#pragma once
// The upgrades a player can buy. The numbers are stored in save files and index
// the upgrade tables: never renumber them.
#include <charconv>
#include <cstdint>

namespace gs {

enum class UpgradeType : int32_t { SuckRadius = 0, RopeLength = 1, TankCapacity = 2 };

// The enumerator's name, or its decimal number when the value has no name (a save
// file may hold any int32). A number is kept in a per-thread buffer that the next
// call on the same thread overwrites.
inline const char* UpgradeTypeName(UpgradeType type) {
    switch (type) {
        case UpgradeType::SuckRadius: return "SuckRadius";
        case UpgradeType::RopeLength: return "RopeLength";
        case UpgradeType::TankCapacity: return "TankCapacity";
    }
    thread_local char number[12];  // "-2147483648" and the terminator
    const auto end = std::to_chars(number, number + sizeof number - 1, static_cast<int32_t>(type)).ptr;
    *end = '\0';
    return number;
}

}  // namespace gs
