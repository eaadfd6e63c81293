#pragma once
// The save file: a PlayerData record as an MS-NRBF stream, laid out exactly as
// .NET Framework's BinaryFormatter writes the record's object graph:
//
//   PlayerData { currentLevel: Int32, currentMoney: Int32, upgrades -> map }
//       (the fields of PlayerData::fields(), by name and in that order)
//   map (Dictionary<UpgradeType, Int32>) { Version: Int32, Comparer -> comparer,
//       HashSize: Int32, KeyValuePairs -> pairs (only when HashSize != 0) }
//   comparer (EnumEqualityComparer<UpgradeType>) { }
//   pairs: KeyValuePair<UpgradeType, Int32>[] in insertion order, each written in
//       place as { key: UpgradeType { value__: Int32 }, value: Int32 }
//
// PlayerData and UpgradeType belong to the game's library; the map, comparer and
// pair types are system classes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/player_data.h"

namespace gs {

std::vector<uint8_t> EncodePlayerData(const PlayerData& data);

// Reads a save file. Relies only on the class names "PlayerData" and
// "UpgradeType", on their library being the game's (by its full name, as
// EncodePlayerData writes it), and on the member names and order above; the
// system type names are not checked. Fails, with error set and out untouched, on anything else,
// on a pair array that repeats a key, on a negative HashSize, or on a non-zero
// HashSize without a pair array. A pair array next to HashSize 0 is ignored, as
// the platform's dictionary does. Bytes after the stream's end record are ignored
// too, as the platform's serializer never reads them: when `trailingBytes` is
// given it receives their count (0 for a clean file), for the caller to report.
bool DecodePlayerData(std::span<const uint8_t> bytes, PlayerData& out, std::string& error,
                      size_t* trailingBytes = nullptr);

}  // namespace gs
