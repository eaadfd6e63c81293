#pragma once
// The player's progress record and its upgrade map.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "core/upgrade_type.h"
#include "platform/scene/fields.h"

namespace gs {

// Upgrade level per upgrade, kept in insertion order. It also keeps the two
// counters that the save file carries for the map, with the rules of the
// platform dictionary the file format comes from:
//  - version: +1 on every insertion, on every store to an existing key (even of
//    the same value) and on every clear of a non-empty map; wraps like an int32.
//  - hashSize: the bucket count. 0 until the first insertion into a map whose
//    hashSize is 0, which makes it 3 (the smallest bucket count; the game's
//    three keys never outgrow it). Clearing keeps it.
class UpgradeMap {
public:
    struct Entry {
        UpgradeType key;
        int32_t value;
        bool operator==(const Entry&) const = default;
    };

    bool tryGet(UpgradeType key, int32_t& value) const;
    // Stores value for key, appending the key if it is absent.
    void set(UpgradeType key, int32_t value);
    void clear();

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    int32_t version() const { return version_; }
    int32_t hashSize() const { return hashSize_; }

    // A map as a save file describes it: entries in insertion order with distinct
    // keys, hashSize >= 0, and no entries when hashSize is 0.
    static UpgradeMap restore(int32_t version, int32_t hashSize, std::vector<Entry> entries);

    bool operator==(const UpgradeMap&) const = default;

private:
    void bumpVersion();

    std::vector<Entry> entries_;
    int32_t version_ = 0;
    int32_t hashSize_ = 0;
};

struct PlayerData {
    int32_t currentLevel = 0;  // 0-based index of the level to play next
    int32_t currentMoney = 0;
    UpgradeMap upgrades;
    bool operator==(const PlayerData&) const = default;

    // The record's one list of members: designers' data and the state dump
    // (through core/player_data_fields.h, which says how the map is written)
    // and the save file's PlayerData class (core/player_data_codec.h) all walk
    // it, so a member added here is saved, loaded and dumped under one name.
    static constexpr auto fields() {
        return std::tuple{eng::field("currentLevel", &PlayerData::currentLevel).min(0),
                          eng::field("currentMoney", &PlayerData::currentMoney).min(0),
                          eng::field("upgrades", &PlayerData::upgrades)};
    }
};

}  // namespace gs
