#include "core/player_data_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/stream_bytes.h"

#include "core/player_data.h"
#include "core/upgrade_type.h"
#include "platform/io/nrbf.h"

namespace {

using gs::PlayerData;
using gs::UpgradeMap;
using gs::UpgradeType;

// ---------------------------------------------------------------------------
// The upgrade map's counters
// ---------------------------------------------------------------------------

TEST(UpgradeMap, CountsEveryChangeAndSizesBucketsOnFirstInsert) {
    UpgradeMap m;
    EXPECT_EQ(m.version(), 0);
    EXPECT_EQ(m.hashSize(), 0);
    m.clear();  // clearing an empty map is no change
    EXPECT_EQ(m.version(), 0);

    struct Step {
        void (*apply)(UpgradeMap&);
        int32_t version;
        int32_t hashSize;
        std::vector<UpgradeMap::Entry> entries;
    };
    const Step steps[] = {
        {[](UpgradeMap& m) { m.set(UpgradeType::RopeLength, 1); }, 1, 3, {{UpgradeType::RopeLength, 1}}},
        {[](UpgradeMap& m) { m.set(UpgradeType::SuckRadius, 2); }, 2, 3,
         {{UpgradeType::RopeLength, 1}, {UpgradeType::SuckRadius, 2}}},
        // Storing the same value again still counts, and keeps the key's place.
        {[](UpgradeMap& m) { m.set(UpgradeType::RopeLength, 1); }, 3, 3,
         {{UpgradeType::RopeLength, 1}, {UpgradeType::SuckRadius, 2}}},
        {[](UpgradeMap& m) { m.clear(); }, 4, 3, {}},  // the buckets stay
        {[](UpgradeMap& m) { m.clear(); }, 4, 3, {}},
        {[](UpgradeMap& m) { m.set(UpgradeType::TankCapacity, 0); }, 5, 3, {{UpgradeType::TankCapacity, 0}}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].apply(m);
        EXPECT_EQ(m.version(), steps[i].version);
        EXPECT_EQ(m.hashSize(), steps[i].hashSize);
        EXPECT_EQ(std::vector<UpgradeMap::Entry>(m.begin(), m.end()), steps[i].entries);
    }
    int32_t level = -1;
    EXPECT_TRUE(m.tryGet(UpgradeType::TankCapacity, level));
    EXPECT_EQ(level, 0);
    EXPECT_FALSE(m.tryGet(UpgradeType::SuckRadius, level));
}

TEST(UpgradeMap, RestoredMapKeepsItsCounters) {
    UpgradeMap wide = UpgradeMap::restore(INT32_MAX, 7, {{UpgradeType::SuckRadius, 1}});
    wide.set(UpgradeType::SuckRadius, 2);
    EXPECT_EQ(wide.version(), INT32_MIN);  // wraps like the int32 it is
    EXPECT_EQ(wide.hashSize(), 7);

    UpgradeMap fresh = UpgradeMap::restore(9, 0, {});
    fresh.set(UpgradeType::RopeLength, 1);
    EXPECT_EQ(fresh.version(), 10);
    EXPECT_EQ(fresh.hashSize(), 3);
}

TEST(UpgradeTypeName, NamesEnumeratorsAndNumbersTheRest) {
    EXPECT_STREQ(gs::UpgradeTypeName(UpgradeType::SuckRadius), "SuckRadius");
    EXPECT_STREQ(gs::UpgradeTypeName(UpgradeType::RopeLength), "RopeLength");
    EXPECT_STREQ(gs::UpgradeTypeName(UpgradeType::TankCapacity), "TankCapacity");
    EXPECT_STREQ(gs::UpgradeTypeName(static_cast<UpgradeType>(3)), "3");
    EXPECT_STREQ(gs::UpgradeTypeName(static_cast<UpgradeType>(INT32_MIN)), "-2147483648");
}

// ---------------------------------------------------------------------------
// The save file, spelled out
// ---------------------------------------------------------------------------
// Every record below is written from the stream format by hand. Names of 128
// bytes or more have two-byte length prefixes (low 7 bits first, high bit set
// on all but the last byte); str() checks each hand-written prefix.

using gstest::Bytes;

const std::string kLibrary = "GhostSweep, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kMap =
    "System.Collections.Generic.Dictionary`2[[UpgradeType, GhostSweep, Version=0.0.0.0, Culture=neutral, "
    "PublicKeyToken=null],[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
const std::string kComparer =
    "System.Collections.Generic.EnumEqualityComparer`1[[UpgradeType, GhostSweep, Version=0.0.0.0, "
    "Culture=neutral, PublicKeyToken=null]]";
const std::string kPair =
    "System.Collections.Generic.KeyValuePair`2[[UpgradeType, GhostSweep, Version=0.0.0.0, Culture=neutral, "
    "PublicKeyToken=null],[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// Stream header, the game's library and the PlayerData record, object 1.
Bytes recordStart(int32_t level, int32_t money) {
    return Bytes()
        // SerializedStreamHeader: root id 1, header id -1, version 1.0
        .u8({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})
        // BinaryLibrary: id 2 (the id after the root's), the game's library
        .u8({0x0C, 0x02, 0x00, 0x00, 0x00}).str({0x41}, kLibrary)
        // ClassWithMembersAndTypes: object 1, "PlayerData", 3 members
        .u8({0x05, 0x01, 0x00, 0x00, 0x00}).str({0x0A}, "PlayerData").u8({0x03, 0x00, 0x00, 0x00})
        .str({0x0C}, "currentLevel").str({0x0C}, "currentMoney").str({0x08}, "upgrades")
        .u8({0x00, 0x00, 0x03})                     // BinaryTypes: Primitive, Primitive, SystemClass
        .u8({0x08, 0x08}).str({0xD5, 0x01}, kMap)   // Int32, Int32, the map's class name
        .u8({0x02, 0x00, 0x00, 0x00})               // library id 2
        .i32(level)                                 // currentLevel
        .i32(money)                                 // currentMoney
        .u8({0x09, 0x03, 0x00, 0x00, 0x00});        // upgrades: MemberReference to object 3
}

// SystemClassWithMembersAndTypes: object 3, the map, before it ever held an entry.
Bytes mapWithoutPairs(int32_t version, int32_t hashSize) {
    return Bytes()
        .u8({0x04, 0x03, 0x00, 0x00, 0x00}).str({0xD5, 0x01}, kMap).u8({0x03, 0x00, 0x00, 0x00})
        .str({0x07}, "Version").str({0x08}, "Comparer").str({0x08}, "HashSize")
        .u8({0x00, 0x03, 0x00})                                // Primitive, SystemClass, Primitive
        .u8({0x08}).str({0x83, 0x01}, kComparer).u8({0x08})    // Int32, comparer class, Int32
        .i32(version)                                          // Version
        .u8({0x09, 0x04, 0x00, 0x00, 0x00})                    // Comparer: MemberReference to object 4
        .i32(hashSize);                                        // HashSize
}

// The same with the fourth member, KeyValuePairs.
Bytes mapWithPairs(int32_t version, int32_t hashSize) {
    return Bytes()
        .u8({0x04, 0x03, 0x00, 0x00, 0x00}).str({0xD5, 0x01}, kMap).u8({0x04, 0x00, 0x00, 0x00})
        .str({0x07}, "Version").str({0x08}, "Comparer").str({0x08}, "HashSize").str({0x0D}, "KeyValuePairs")
        .u8({0x00, 0x03, 0x00, 0x03})                          // Primitive, SystemClass, Primitive, SystemClass
        .u8({0x08}).str({0x83, 0x01}, kComparer).u8({0x08})
        .str({0xD9, 0x01}, kPair + "[]")                       // the pair array's class name
        .i32(version)
        .u8({0x09, 0x04, 0x00, 0x00, 0x00})                    // Comparer -> object 4
        .i32(hashSize)
        .u8({0x09, 0x05, 0x00, 0x00, 0x00});                   // KeyValuePairs -> object 5
}

// SystemClassWithMembersAndTypes: object 4, the comparer, which has no members.
Bytes comparer() {
    return Bytes().u8({0x04, 0x04, 0x00, 0x00, 0x00}).str({0x83, 0x01}, kComparer).u8({0x00, 0x00, 0x00, 0x00});
}

// BinaryArray: object 5, Single, rank 1, `length` elements of the pair class (SystemClass).
Bytes pairArray(int32_t length) {
    return Bytes()
        .u8({0x07, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00})
        .i32(length)
        .u8({0x03}).str({0xD7, 0x01}, kPair);
}

// The first pair, a value type written in place with id -6, and its key with id -7.
Bytes firstPair(int32_t key, int32_t value) {
    return Bytes()
        // SystemClassWithMembersAndTypes: object -6, 2 members
        .u8({0x04, 0xFA, 0xFF, 0xFF, 0xFF}).str({0xD7, 0x01}, kPair).u8({0x02, 0x00, 0x00, 0x00})
        .str({0x03}, "key").str({0x05}, "value")
        .u8({0x04, 0x00})                                         // Class, Primitive
        .str({0x0B}, "UpgradeType").u8({0x02, 0x00, 0x00, 0x00})  // ClassTypeInfo: UpgradeType of library 2
        .u8({0x08})                                               // Int32
        // key: ClassWithMembersAndTypes, object -7, "UpgradeType" { value__: Int32 }, library 2
        .u8({0x05, 0xF9, 0xFF, 0xFF, 0xFF}).str({0x0B}, "UpgradeType").u8({0x01, 0x00, 0x00, 0x00})
        .str({0x07}, "value__").u8({0x00, 0x08}).u8({0x02, 0x00, 0x00, 0x00})
        .i32(key)     // value__
        .i32(value);  // value
}

// A later pair: ClassWithId records reusing the metadata of objects -6 and -7.
Bytes laterPair(int32_t pairId, int32_t key, int32_t value) {
    return Bytes()
        .u8({0x01}).i32(pairId).u8({0xFA, 0xFF, 0xFF, 0xFF})
        .u8({0x01}).i32(pairId - 1).u8({0xF9, 0xFF, 0xFF, 0xFF})
        .i32(key)
        .i32(value);
}

Bytes messageEnd() { return Bytes().u8({0x0B}); }

std::vector<uint8_t> freshFile() {
    return recordStart(0, 0).add(mapWithoutPairs(0, 0)).add(comparer()).add(messageEnd()).v;
}

// Level 4, money 250, RopeLength bought twice, then SuckRadius once: Version 3, HashSize 3.
PlayerData twoUpgrades() {
    PlayerData d;
    d.currentLevel = 4;
    d.currentMoney = 250;
    d.upgrades.set(UpgradeType::RopeLength, 1);
    d.upgrades.set(UpgradeType::RopeLength, 2);
    d.upgrades.set(UpgradeType::SuckRadius, 1);
    return d;
}
std::vector<uint8_t> twoUpgradesFile() {
    return recordStart(4, 250)
        .add(mapWithPairs(3, 3))
        .add(comparer())
        .add(pairArray(2))
        .add(firstPair(1, 2))       // RopeLength = 2
        .add(laterPair(-8, 0, 1))   // SuckRadius = 1, ids -8 and -9
        .add(messageEnd())
        .v;
}

// TankCapacity bought once, then the level completed: Version 2, HashSize 3, no pairs.
PlayerData cleared() {
    PlayerData d;
    d.currentLevel = 1;
    d.upgrades.set(UpgradeType::TankCapacity, 1);
    d.upgrades.clear();
    return d;
}
std::vector<uint8_t> clearedFile() {
    return recordStart(1, 0).add(mapWithPairs(2, 3)).add(comparer()).add(pairArray(0)).add(messageEnd()).v;
}

TEST(PlayerDataCodec, WritesTheSaveFileByteForByte) {
    EXPECT_EQ(gs::EncodePlayerData(PlayerData{}), freshFile());
    EXPECT_EQ(gs::EncodePlayerData(twoUpgrades()), twoUpgradesFile());
    EXPECT_EQ(gs::EncodePlayerData(cleared()), clearedFile());
}

TEST(PlayerDataCodec, ReadsTheHandWrittenFiles) {
    const std::pair<std::vector<uint8_t>, PlayerData> cases[] = {
        {freshFile(), PlayerData{}}, {twoUpgradesFile(), twoUpgrades()}, {clearedFile(), cleared()}};
    for (const auto& [file, expected] : cases) {
        PlayerData out;
        out.currentMoney = 77;
        std::string error;
        ASSERT_TRUE(gs::DecodePlayerData(file, out, error)) << error;
        EXPECT_EQ(out, expected);
    }
}

TEST(PlayerDataCodec, RoundTripKeepsOrderAndCounters) {
    PlayerData extremes;
    extremes.currentLevel = INT32_MAX;
    extremes.currentMoney = INT32_MIN;
    // Keys a file may hold although the game has no such upgrade.
    extremes.upgrades = UpgradeMap::restore(
        INT32_MIN, 7, {{static_cast<UpgradeType>(7), -1}, {static_cast<UpgradeType>(-1), INT32_MAX}});
    PlayerData allThree;
    allThree.upgrades.set(UpgradeType::TankCapacity, 3);
    allThree.upgrades.set(UpgradeType::SuckRadius, 0);
    allThree.upgrades.set(UpgradeType::RopeLength, 5);
    for (const PlayerData& data : {PlayerData{}, twoUpgrades(), cleared(), extremes, allThree}) {
        PlayerData back;
        std::string error;
        ASSERT_TRUE(gs::DecodePlayerData(gs::EncodePlayerData(data), back, error)) << error;
        EXPECT_EQ(back, data);
    }
}

TEST(PlayerDataCodec, IgnoresAPairArrayBesideHashSizeZero) {
    // The platform's dictionary only looks at the pairs when it has buckets.
    const std::vector<uint8_t> file = recordStart(0, 0)
                                          .add(mapWithPairs(4, 0))
                                          .add(comparer())
                                          .add(pairArray(1))
                                          .add(firstPair(2, 9))
                                          .add(messageEnd())
                                          .v;
    PlayerData out;
    std::string error;
    ASSERT_TRUE(gs::DecodePlayerData(file, out, error)) << error;
    EXPECT_EQ(out.upgrades, UpgradeMap::restore(4, 0, {}));
}

std::vector<uint8_t> replaced(std::vector<uint8_t> bytes, std::vector<uint8_t> from, std::vector<uint8_t> to,
                              bool all = false) {
    for (auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end()); it != bytes.end();
         it = std::search(it, bytes.end(), from.begin(), from.end())) {
        it = bytes.insert(bytes.erase(it, it + static_cast<ptrdiff_t>(from.size())), to.begin(), to.end());
        it += static_cast<ptrdiff_t>(to.size());
        if (!all) break;
    }
    return bytes;
}
std::vector<uint8_t> text(std::string_view s) { return {s.begin(), s.end()}; }

PlayerData sentinel() {
    PlayerData d;
    d.currentLevel = 6;
    d.currentMoney = 31;
    d.upgrades.set(UpgradeType::SuckRadius, 2);
    return d;
}

// The good file with class `name` declared in the library `library` (a system
// class when empty), everything else the same.
std::vector<uint8_t> withLibraryOf(const std::vector<uint8_t>& good, std::string_view name, const std::string& library) {
    eng::nrbf::Graph g;
    std::string error;
    EXPECT_TRUE(eng::nrbf::read(good, g, error)) << error;
    const uint32_t index = library.empty() ? eng::nrbf::kSystemLibrary : g.addLibrary(library);
    for (eng::nrbf::ClassInfo& c : g.classes) {
        if (c.type.name == name) c.type.library = index;
        for (eng::nrbf::Member& m : c.members)
            if (m.type.type.name == name) m.type.type.library = index;
    }
    return eng::nrbf::write(g);
}

void expectRejected(const std::vector<uint8_t>& file, const std::string& reason) {
    PlayerData out = sentinel();
    std::string error;
    EXPECT_FALSE(gs::DecodePlayerData(file, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    EXPECT_EQ(out, sentinel());
}

TEST(PlayerDataCodec, RejectsDamagedOrForeignFilesAndKeepsTheRecord) {
    const std::vector<uint8_t> good = twoUpgradesFile();
    std::mt19937 random(1234);
    std::vector<uint8_t> noise(300);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    };
    const Case cases[] = {
        {"another root class", replaced(good, text("PlayerData"), text("PlayerInfo")), "class 'PlayerInfo'"},
        {"members swapped", replaced(good, text("\x0C" "currentLevel\x0C" "currentMoney"),
                                     text("\x0C" "currentMoney\x0C" "currentLevel")),
         "expected members"},
        {"key of another class", replaced(good, text("UpgradeType"), text("UpgradeKind"), true),
         "not an UpgradeType"},
        // The first mention of the library is its BinaryLibrary record; the type
        // names after it still say GhostSweep, which the reader does not check.
        {"record of another library", replaced(good, text("GhostSweep, Version"), text("GhostSweeq, Version")),
         "library 'GhostSweeq, Version=0.0.0.0"},
        {"key of another library",
         withLibraryOf(good, "UpgradeType", "Ghosts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
         "library 'Ghosts, Version=0.0.0.0"},
        {"record as a system class", withLibraryOf(good, "PlayerData", ""), "is a system class"},
        {"repeated key",
         recordStart(0, 0).add(mapWithPairs(2, 3)).add(comparer()).add(pairArray(2))
             .add(firstPair(1, 2)).add(laterPair(-8, 1, 5)).add(messageEnd()).v,
         "RopeLength twice"},
        {"HashSize without pairs", recordStart(0, 0).add(mapWithoutPairs(1, 3)).add(comparer()).add(messageEnd()).v,
         "no pair array"},
        {"negative HashSize",
         recordStart(0, 0).add(mapWithPairs(1, -3)).add(comparer()).add(pairArray(0)).add(messageEnd()).v,
         "negative"},
        {"no map", replaced(freshFile(), {0x09, 0x03, 0x00, 0x00, 0x00}, {0x0A}), "upgrade map is missing"},
        {"dangling reference", replaced(freshFile(), {0x09, 0x03, 0x00, 0x00, 0x00}, {0x09, 0x63, 0x00, 0x00, 0x00}),
         "object id 99"},
        {"huge name length", replaced(good, text("\x0APlayerData"), text("\xFF\xFF\xFF\xFF\x07PlayerData")),
         "runs past the end"},
        {"huge array length",
         recordStart(0, 0).add(mapWithPairs(2, 3)).add(comparer()).add(pairArray(INT32_MAX)).add(messageEnd()).v,
         "does not fit"},
        {"empty", {}, "stream header"},
        {"text", text("{\"currentLevel\": 3}"), "does not start with a stream header"},
        {"zeros", std::vector<uint8_t>(64, 0x00), "root id 0"},
        {"noise", noise, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRejected(c.file, c.reason);
    }
}

// A damaged tail after the end record costs nothing: the record is read as the
// platform's serializer reads it, and the caller is told how much was ignored.
TEST(PlayerDataCodec, ReadsTheRecordBeforeBytesAfterTheEndAndCountsThem) {
    const std::pair<std::vector<uint8_t>, PlayerData> files[] = {{freshFile(), PlayerData{}},
                                                                 {twoUpgradesFile(), twoUpgrades()}};
    const std::vector<uint8_t> tails[] = {{}, {0x00}, {0x0B}, text("junk"), twoUpgradesFile(),
                                          std::vector<uint8_t>(4096, 0xFF)};
    for (const auto& [file, expected] : files) {
        for (const std::vector<uint8_t>& tail : tails) {
            SCOPED_TRACE(tail.size());
            std::vector<uint8_t> bytes = file;
            bytes.insert(bytes.end(), tail.begin(), tail.end());
            PlayerData out;
            std::string error;
            size_t trailing = 99;
            ASSERT_TRUE(gs::DecodePlayerData(bytes, out, error, &trailing)) << error;
            EXPECT_EQ(out, expected);
            EXPECT_EQ(trailing, tail.size());
        }
    }
}

TEST(PlayerDataCodec, BytesAfterAFileWithoutItsEndRecordAreStillRefused) {
    const std::vector<uint8_t> file = twoUpgradesFile();
    std::vector<uint8_t> unended(file.begin(), file.end() - 1);
    for (const uint8_t b : {0x00, 0x0A, 0xFF}) {
        SCOPED_TRACE(int(b));
        std::vector<uint8_t> bytes = unended;
        bytes.insert(bytes.end(), {b, b, b, b});
        expectRejected(bytes, "at byte");
    }
}

TEST(PlayerDataCodec, RejectsEveryTruncation) {
    const std::vector<uint8_t> file = twoUpgradesFile();
    for (size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        expectRejected(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<ptrdiff_t>(n)), "at byte");
    }
}

}  // namespace
