/*
 * Holds the upgrade map as a vector searched from the front, which keeps insertion order, and
 * maintains the two counters saved with it. set and clear change entries and counters together,
 * while restore takes all of them as given.
 */
#include "core/player_data.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace gs {

bool UpgradeMap::tryGet(UpgradeType key, int32_t& value) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) return false;
    value = it->value;
    return true;
}

void UpgradeMap::set(UpgradeType key, int32_t value) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it != entries_.end()) {
        it->value = value;
    } else {
        if (hashSize_ == 0) hashSize_ = 3;
        entries_.push_back({key, value});
    }
    bumpVersion();
}

void UpgradeMap::clear() {
    // Leaving before the bump means that clearing twice in a row raises the version once.
    if (entries_.empty()) return;
    entries_.clear();
    bumpVersion();
}

UpgradeMap UpgradeMap::restore(int32_t version, int32_t hashSize, std::vector<Entry> entries) {
    // Distinct keys are not checked here; the caller must ensure them.
    assert(hashSize >= 0 && (hashSize != 0 || entries.empty()));
    UpgradeMap m;
    m.entries_ = std::move(entries);
    m.version_ = version;
    m.hashSize_ = hashSize;
    return m;
}

void UpgradeMap::bumpVersion() {
    // The counter is a C#-style int32 that wraps; signed overflow is not defined in C++.
    version_ = static_cast<int32_t>(static_cast<uint32_t>(version_) + 1u);
}

}  // namespace gs
