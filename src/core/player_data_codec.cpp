/*
 * Converts a PlayerData record to and from the bytes of the save file by way of an object graph.
 * Encoding builds classes and objects in a Graph and hands it to the stream writer. Decoding
 * parses the bytes into a Graph, and Decoder then checks its shape from the root inwards before
 * taking values out. Both directions walk PlayerData::fields() and share RecordMember and the
 * class names, so a change to any of these changes what is written and what is accepted together.
 */
#include "core/player_data_codec.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/io/nrbf.h"
#include "platform/scene/fields.h"

namespace gs {

namespace {

using eng::nrbf::ClassInfo;
using eng::nrbf::Graph;
using eng::nrbf::Member;
using eng::nrbf::MemberType;
using eng::nrbf::Object;
using eng::nrbf::TypeName;
using eng::nrbf::Value;

// The full names BinaryFormatter on .NET Framework 4 forms for these types: the
// game's library has no strong name, the core library is mscorlib.
const std::string kGameLibrary = "GhostSweep, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// These strings are built from one another at start-up in the order they are defined, so each must
// stay below the ones it uses.
const std::string kKeyArgument = "[UpgradeType, " + kGameLibrary + "]";
const std::string kInt32Argument =
    "[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]";
const std::string kMapClass = "System.Collections.Generic.Dictionary`2[" + kKeyArgument + "," + kInt32Argument + "]";
const std::string kComparerClass = "System.Collections.Generic.EnumEqualityComparer`1[" + kKeyArgument + "]";
const std::string kPairClass = "System.Collections.Generic.KeyValuePair`2[" + kKeyArgument + "," + kInt32Argument + "]";

constexpr std::string_view kRecordClass = "PlayerData";
constexpr std::string_view kKeyClass = "UpgradeType";

TypeName systemType(const std::string& name) { return {name, eng::nrbf::kSystemLibrary}; }

// The PlayerData class of the file has PlayerData's fields as its members, in
// the order of its table, under the same names. Each field's type decides its
// member type: an int32 is an Int32 member, the upgrade map an object member
// holding the dictionary. A record member of any other type does not compile.
template <class V>
struct RecordMember;
// The encoder writes type() and the decoder compares kind, so the two must agree within each
// specialization.
template <>
struct RecordMember<int32_t> {
    static constexpr MemberType::Kind kind = MemberType::Kind::Int32;
    static MemberType type() { return MemberType::int32(); }
};
template <>
struct RecordMember<UpgradeMap> {
    static constexpr MemberType::Kind kind = MemberType::Kind::Object;
    static MemberType type() { return MemberType::object(systemType(kMapClass)); }
};

// Adds the dictionary object of `map` and everything below it; returns its index.
uint32_t addUpgradeMap(Graph& g, uint32_t game, const UpgradeMap& map) {
    const TypeName keyType{std::string(kKeyClass), game};
    // A map that never had an entry has hashSize 0 and gets no KeyValuePairs member. One that was
    // filled and then cleared keeps hashSize 3 and writes an empty pair array.
    const bool hasPairs = map.hashSize() != 0;
    ClassInfo mapInfo{systemType(kMapClass),
                      {{"Version", MemberType::int32()},
                       {"Comparer", MemberType::object(systemType(kComparerClass))},
                       {"HashSize", MemberType::int32()}}};
    if (hasPairs) mapInfo.members.push_back({"KeyValuePairs", MemberType::object(systemType(kPairClass + "[]"))});
    const uint32_t mapClass = g.addClass(std::move(mapInfo));
    const uint32_t comparerClass = g.addClass({systemType(kComparerClass), {}});
    const uint32_t pairClass = g.addClass(
        {systemType(kPairClass), {{"key", MemberType::object(keyType)}, {"value", MemberType::int32()}}});
    const uint32_t keyClass = g.addClass({keyType, {{"value__", MemberType::int32()}}});

    // Objects are added before the values that point at them are complete, so
    // indexes are taken first and filled in after.
    const uint32_t mapObject = g.addObject(mapClass, {});
    const uint32_t comparer = g.addObject(comparerClass, {});
    std::vector<Value> mapValues{Value::ofInt32(map.version()), Value::reference(comparer),
                                 Value::ofInt32(map.hashSize())};
    if (hasPairs) {
        std::vector<Value> pairs;
        for (const UpgradeMap::Entry& e : map) {
            // Built from the inside out: the key object first, then the pair that holds it in
            // place, then the array. An entry with level 2 becomes a pair whose second value is
            // the Int32 2.
            const uint32_t key = g.addObject(keyClass, {Value::ofInt32(static_cast<int32_t>(e.key))});
            pairs.push_back(Value::inlined(g.addObject(pairClass, {Value::inlined(key), Value::ofInt32(e.value)})));
        }
        // Fourth value for the fourth member: values match the class's members by position, so
        // both are added under the same hasPairs condition.
        mapValues.push_back(Value::reference(g.addArray(systemType(kPairClass), std::move(pairs))));
    }
    g.objects[mapObject].values = std::move(mapValues);
    return mapObject;
}

}  // namespace

// Walks the field table twice, first to declare the record's members and then to collect their
// values. Both passes use the same order, which is what pairs each value with its member.
std::vector<uint8_t> EncodePlayerData(const PlayerData& data) {
    Graph g;
    const uint32_t game = g.addLibrary(kGameLibrary);
    ClassInfo record{{std::string(kRecordClass), game}, {}};
    eng::forEachField<PlayerData>([&](auto f) {
        record.members.push_back({f.name, RecordMember<typename decltype(f)::value_type>::type()});
    });
    // The record is added empty, ahead of the map's objects, because its values include the map's
    // index, which is known only after addUpgradeMap has run.
    g.root = g.addObject(g.addClass(std::move(record)), {});
    std::vector<Value> values;
    eng::forEachField<PlayerData>([&](auto f) {
        using V = typename decltype(f)::value_type;
        if constexpr (std::is_same_v<V, UpgradeMap>)
            values.push_back(Value::reference(addUpgradeMap(g, game, data.*(f.member))));
        else
            values.push_back(Value::ofInt32(data.*(f.member)));
    });
    g.objects[g.root].values = std::move(values);
    return eng::nrbf::write(g);
}

namespace {

// Checks a parsed graph against the expected layout and copies values out once the shape around
// them is confirmed. It keeps references to the graph and the error text, so both must outlive it.
struct Decoder {
    const Graph& g;
    std::string& error;

    // Returns false so that a check can set the message and give up in one statement; callers pass
    // the false on without touching the error.
    bool fail(std::string what) {
        error = "not a valid save: " + std::move(what);
        return false;
    }

    const ClassInfo& classOf(const Object& o) const { return g.classes[o.classIndex]; }

    // The object a member value holds, or null for a null member.
    const Object* held(const Value& v) const {
        // Accepts an object held in place or by reference, so the decoder does not depend on which
        // of the two the file uses for a pair or key.
        if (v.kind != Value::Kind::Reference && v.kind != Value::Kind::Inline) return nullptr;
        return &g.objects[v.object];
    }

    struct Expected {
        std::string_view name;
        MemberType::Kind kind;
    };

    // A class object whose members are exactly `members`, by name, order and kind.
    bool isClassWith(const Object* o, std::span<const Expected> members, std::string_view what) {
        if (!o || o->kind != Object::Kind::Class) return fail(std::string(what) + " is missing or not a class object");
        const ClassInfo& c = classOf(*o);
        // Starting from the size comparison keeps members[i] in range: with unequal counts the
        // loop does not run at all.
        bool same = c.members.size() == members.size();
        for (size_t i = 0; same && i < c.members.size(); ++i)
            same = c.members[i].name == members[i].name && c.members[i].type.kind == members[i].kind;
        if (!same) return fail(std::string(what) + " (class '" + c.type.name + "') does not have the expected members");
        return true;
    }
    // Lets callers pass a braced list. The span points into that list, which lives until the call
    // returns.
    bool isClassWith(const Object* o, std::initializer_list<Expected> members, std::string_view what) {
        return isClassWith(o, std::span<const Expected>(members.begin(), members.size()), what);
    }

    // The game's classes come from the game's library alone: a PlayerData of
    // another library is another program's record, however alike it looks, and
    // this one name is the only one the game has ever written.
    bool inGameLibrary(const ClassInfo& c, std::string_view what) {
        // Tested before g.libraries is indexed, so the system marker is never used as an index
        // there.
        if (c.type.library == eng::nrbf::kSystemLibrary)
            return fail(std::string(what) + " is a system class, not one of the library '" + kGameLibrary + "'");
        const std::string& library = g.libraries[c.type.library];
        if (library == kGameLibrary) return true;
        return fail(std::string(what) + " belongs to the library '" + library + "', not '" + kGameLibrary + "'");
    }

    // On failure, out may already hold the fields read before the bad one, so the caller must pass
    // a scratch record.
    bool decode(PlayerData& out) {
        const Object& root = g.objects[g.root];
        if (root.kind != Object::Kind::Class || classOf(root).type.name != kRecordClass)
            return fail("the root object is " +
                        (root.kind == Object::Kind::Class ? "of class '" + classOf(root).type.name + "'"
                                                          : std::string("an array")) +
                        ", not a PlayerData");
        if (!inGameLibrary(classOf(root), "the PlayerData class")) return false;
        // The expected members come from the field table, so adding a field to PlayerData makes
        // files without that member fail the check below.
        std::vector<Expected> members;
        eng::forEachField<PlayerData>([&](auto f) {
            members.push_back({f.name, RecordMember<typename decltype(f)::value_type>::kind});
        });
        if (!isClassWith(&root, members, "the PlayerData record")) return false;
        bool ok = true;
        size_t i = 0;
        eng::forEachField<PlayerData>([&](auto f) {
            using V = typename decltype(f)::value_type;
            const Value& v = root.values[i++];
            // The walk over the fields cannot be left early, so after a failure the remaining
            // fields are skipped and the first error stands.
            if (!ok) return;
            if constexpr (std::is_same_v<V, UpgradeMap>)
                ok = decodeMap(held(v), out.*(f.member));
            else
                out.*(f.member) = v.int32;
        });
        return ok;
    }

    bool decodeMap(const Object* map, UpgradeMap& out) {
        using K = MemberType::Kind;
        // The member count only selects which layout to test against. A null map, a non-class
        // object or any count other than 4 goes to the three-member check, which reports the
        // failure.
        const bool withPairs = map && map->kind == Object::Kind::Class && classOf(*map).members.size() == 4;
        if (withPairs) {
            if (!isClassWith(map, {{"Version", K::Int32}, {"Comparer", K::Object}, {"HashSize", K::Int32},
                                   {"KeyValuePairs", K::Object}},
                             "the upgrade map"))
                return false;
        } else if (!isClassWith(map, {{"Version", K::Int32}, {"Comparer", K::Object}, {"HashSize", K::Int32}},
                                "the upgrade map")) {
            return false;
        }
        const int32_t version = map->values[0].int32;
        const int32_t hashSize = map->values[2].int32;
        if (hashSize < 0) return fail("the upgrade map's HashSize " + std::to_string(hashSize) + " is negative");
        std::vector<UpgradeMap::Entry> entries;
        if (hashSize != 0) {
            // A three-member map with HashSize 3 leaves pairs null and is refused, whereas
            // HashSize 3 with an empty array is valid and gives an empty map.
            const Object* pairs = withPairs ? held(map->values[3]) : nullptr;
            if (!pairs) return fail("the upgrade map's HashSize is " + std::to_string(hashSize) + " but it has no pair array");
            if (pairs->kind != Object::Kind::Array) return fail("the upgrade map's KeyValuePairs is not an array");
            for (const Value& element : pairs->values) {
                const Object* pair = held(element);
                if (!isClassWith(pair, {{"key", K::Object}, {"value", K::Int32}}, "an upgrade pair")) return false;
                const Object* key = held(pair->values[0]);
                // The kind is tested before classOf, which makes sense only for a class object;
                // the name is tested before the library so that the message fits the mismatch.
                if (!key || key->kind != Object::Kind::Class || classOf(*key).type.name != kKeyClass)
                    return fail("an upgrade pair's key is not an UpgradeType");
                if (!inGameLibrary(classOf(*key), "an upgrade pair's UpgradeType") ||
                    !isClassWith(key, {{"value__", K::Int32}}, "an UpgradeType key"))
                    return false;
                const auto type = static_cast<UpgradeType>(key->values[0].int32);
                // UpgradeMap finds the first entry with a key, so a repeated one would stay hidden
                // behind it while still being counted and saved.
                if (std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.key == type; }))
                    return fail(std::string("the upgrade map holds the key ") + UpgradeTypeName(type) + " twice");
                entries.push_back({type, pair->values[1].int32});
            }
        }
        // What restore requires holds by now: hashSize is not negative, entries were gathered only
        // for a non-zero hashSize, and their keys are distinct.
        out = UpgradeMap::restore(version, hashSize, std::move(entries));
        return true;
    }
};

}  // namespace

// Works in local variables and moves the result to out as the last step that matters, so a failure
// in either parsing or decoding leaves the caller's record as it was.
bool DecodePlayerData(std::span<const uint8_t> bytes, PlayerData& out, std::string& error, size_t* trailingBytes) {
    Graph g;
    size_t streamSize = 0;
    if (!eng::nrbf::read(bytes, g, error, {}, &streamSize)) return false;
    PlayerData decoded;
    if (!Decoder{g, error}.decode(decoded)) return false;
    out = std::move(decoded);
    // Set only on success. If 300 bytes come in and the stream ends after 290, the caller gets 10.
    if (trailingBytes) *trailingBytes = bytes.size() - streamSize;
    return true;
}

}  // namespace gs
