#pragma once
// Reading designer fields from JSON and writing them to the state dump.
//
// Every field type has a FieldIO<T> with
//   static void read(const json& in, T& out, LoadContext& ctx);   // ctx.fail(...) on bad data
//   static json write(const T& value, const DumpContext& ctx);
// Provided here: bool, integers, float, double, std::string, vectors, Quat
// (Euler degrees [x,y,z] or quaternion [x,y,z,w] in, quaternion out), Color,
// enums with an `enumEntries(E)` table found by argument-dependent lookup,
// std::vector<T>, records with fields(), Ref<Entity>, Ref<Component type>
// (entity paths), Template and AssetRef<T> (file paths under the assets folder).
// Field and enum tables are declared in fields.h; LoadContext, DumpContext and
// the FieldIO template itself in field_io_fwd.h, for headers that must not
// pull in the JSON library.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/entity.h"
#include "platform/scene/field_io_fwd.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace eng {

namespace detail {
const char* jsonTypeName(const json& j);
// Also the one report of a number too large for the parser (see parseDataText).
[[noreturn]] void wrongType(const json& in, const char* expected, LoadContext& ctx);
// A JSON number as a 32-bit float; ctx.fail, naming the value, for one beyond
// a float's range, which would otherwise turn into an infinity.
float checkedFloat(const json& in, LoadContext& ctx);
}  // namespace detail

// ---- scalars ----------------------------------------------------------------

template <>
struct FieldIO<bool> {
    static void read(const json& in, bool& out, LoadContext& ctx) {
        if (!in.is_boolean()) detail::wrongType(in, "true or false", ctx);
        out = in.get<bool>();
    }
    static json write(const bool& v, const DumpContext&) { return v; }
};

template <class T>
struct FieldIO<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const json& in, T& out, LoadContext& ctx) {
        if (!in.is_number_integer()) {
            // 3.0 is a fine way to write 3; 3.5 is not.
            if (in.is_number_float()) {
                // Whole floats within 2^53 convert exactly; beyond that, and past
                // the type's range, the cast would be undefined.
                const double d = in.get<double>();
                if (std::floor(d) == d && std::fabs(d) <= 9007199254740992.0 &&
                    d >= double(std::numeric_limits<T>::min()) && d <= double(std::numeric_limits<T>::max())) {
                    out = static_cast<T>(d);
                    return;
                }
            }
            detail::wrongType(in, "a whole number", ctx);
        }
        if (in.is_number_unsigned()) {
            const auto u = in.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) ctx.fail("number out of range");
            out = static_cast<T>(u);
            return;
        }
        const auto v = in.get<int64_t>();
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
            ctx.fail("number out of range");
        out = static_cast<T>(v);
    }
    static json write(const T& v, const DumpContext&) { return v; }
};

template <class T>
struct FieldIO<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const json& in, T& out, LoadContext& ctx) {
        if (!in.is_number()) detail::wrongType(in, "a number", ctx);
        if constexpr (std::is_same_v<T, float>)
            out = detail::checkedFloat(in, ctx);
        else
            out = in.get<T>();
    }
    static json write(const T& v, const DumpContext&) {
        // JSON has no NaN or infinity; null says "not a number" plainly.
        if (!std::isfinite(v)) return nullptr;
        return v;
    }
};

template <>
struct FieldIO<std::string> {
    static void read(const json& in, std::string& out, LoadContext& ctx) {
        if (!in.is_string()) detail::wrongType(in, "a string", ctx);
        out = in.get<std::string>();
    }
    static json write(const std::string& v, const DumpContext&) { return v; }
};

// ---- vectors, rotations, colours -------------------------------------------

namespace detail {
template <size_t N>
std::array<float, N> readFloats(const json& in, LoadContext& ctx, const char* expected) {
    if (!in.is_array() || in.size() != N) wrongType(in, expected, ctx);
    std::array<float, N> a{};
    for (size_t i = 0; i < N; ++i) {
        if (in[i].is_binary()) wrongType(in[i], expected, ctx);
        if (!in[i].is_number()) wrongType(in, expected, ctx);
        a[i] = checkedFloat(in[i], ctx);
    }
    return a;
}
}  // namespace detail

template <>
struct FieldIO<Vec2> {
    static void read(const json& in, Vec2& out, LoadContext& ctx) {
        auto a = detail::readFloats<2>(in, ctx, "[x, y]");
        out = {a[0], a[1]};
    }
    static json write(const Vec2& v, const DumpContext&) { return json::array({v.x, v.y}); }
};

template <>
struct FieldIO<Vec3> {
    static void read(const json& in, Vec3& out, LoadContext& ctx) {
        auto a = detail::readFloats<3>(in, ctx, "[x, y, z]");
        out = {a[0], a[1], a[2]};
    }
    static json write(const Vec3& v, const DumpContext&) { return json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldIO<Vec4> {
    static void read(const json& in, Vec4& out, LoadContext& ctx) {
        auto a = detail::readFloats<4>(in, ctx, "[x, y, z, w]");
        out = {a[0], a[1], a[2], a[3]};
    }
    static json write(const Vec4& v, const DumpContext&) { return json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct FieldIO<Quat> {
    static void read(const json& in, Quat& out, LoadContext& ctx);
    static json write(const Quat& q, const DumpContext&) { return json::array({q.x, q.y, q.z, q.w}); }
};

template <>
struct FieldIO<Color> {
    // [r, g, b] or [r, g, b, a], each 0..1, or "#RRGGBB" / "#RRGGBBAA".
    static void read(const json& in, Color& out, LoadContext& ctx);
    static json write(const Color& c, const DumpContext&) { return json::array({c.r, c.g, c.b, c.a}); }
};

// ---- enums --------------------------------------------------------------------

// Enums are written by name; a plain number is accepted too, as enums may hold
// values outside their named set.
template <NamedEnum E>
struct FieldIO<E> {
    static void read(const json& in, E& out, LoadContext& ctx) {
        if (in.is_number_integer()) {
            out = static_cast<E>(in.get<int64_t>());
            return;
        }
        if (!in.is_string()) detail::wrongType(in, "a name", ctx);
        const std::string s = in.get<std::string>();
        std::string names;
        for (const auto& e : enumEntries(E{})) {
            if (s == e.name) {
                out = e.value;
                return;
            }
            names += names.empty() ? "" : ", ";
            names += e.name;
        }
        ctx.fail("unknown value \"" + s + "\" (expected one of " + names + ")");
    }
    static json write(const E& v, const DumpContext&) {
        for (const auto& e : enumEntries(E{}))
            if (e.value == v) return e.name;
        return static_cast<int64_t>(v);
    }
};

// ---- records and lists --------------------------------------------------------

// Reads the fields of a record from a JSON object: unknown keys are errors,
// missing keys keep the record's defaults.
template <HasFields T>
void readFields(const json& in, T& out, LoadContext& ctx);
template <HasFields T>
json writeFields(const T& value, const DumpContext& ctx);

template <HasFields T>
struct FieldIO<T> {
    static void read(const json& in, T& out, LoadContext& ctx) { readFields(in, out, ctx); }
    static json write(const T& v, const DumpContext& ctx) { return writeFields(v, ctx); }
};

template <class T>
struct FieldIO<std::vector<T>> {
    static void read(const json& in, std::vector<T>& out, LoadContext& ctx) {
        if (!in.is_array()) detail::wrongType(in, "a list", ctx);
        out.clear();
        out.resize(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            ctx.fieldPath.push_back(std::string("[") + std::to_string(i) + "]");
            FieldIO<T>::read(in[i], out[i], ctx);
            ctx.fieldPath.pop_back();
        }
    }
    static json write(const std::vector<T>& v, const DumpContext& ctx) {
        json a = json::array();
        for (const auto& e : v) a.push_back(FieldIO<T>::write(e, ctx));
        return a;
    }
};

// ---- references ---------------------------------------------------------------

namespace detail {
// Reads an entity path (or null) and schedules `assign(entity)` once the file is built.
void readEntityReference(const json& in, LoadContext& ctx, std::function<void(Entity*, LoadContext&)> assign);
json entityPathOrNull(const Entity* e);
}  // namespace detail

template <>
struct FieldIO<Ref<Entity>> {
    static void read(const json& in, Ref<Entity>& out, LoadContext& ctx) {
        out = nullptr;
        detail::readEntityReference(in, ctx, [&out](Entity* e, LoadContext&) { out = Ref<Entity>(e); });
    }
    static json write(const Ref<Entity>& r, const DumpContext&) { return detail::entityPathOrNull(r.get()); }
};

// A component reference names the entity; the component is the first of the
// field's type on it. Writing needs only the handle, so a state field may hold
// handles to a class its owner cannot see (declared, not defined).
template <class T>
struct FieldIO<Ref<T>> {
    static void read(const json& in, Ref<T>& out, LoadContext& ctx) {
        out = nullptr;
        detail::readEntityReference(in, ctx, [&out](Entity* e, LoadContext& c) {
            T* comp = e->getComponent<T>();
            if (!comp) c.fail("entity \"" + e->path() + "\" has no component of the field's type");
            out = Ref<T>(comp);
        });
    }
    static json write(const Ref<T>& r, const DumpContext&) {
        const Component* c = r.generation() == 0 ? nullptr : detail::resolveComponent(r.index(), r.generation());
        return detail::entityPathOrNull(c ? &c->entity() : nullptr);
    }
};

template <>
struct FieldIO<Template> {
    static void read(const json& in, Template& out, LoadContext& ctx);
    static json write(const Template& t, const DumpContext&) {
        if (!t) return nullptr;
        return t.path();
    }
};

namespace detail {
std::string readAssetPath(const json& in, LoadContext& ctx);
template <class T>
AssetRef<T> loadAssetField(const std::string& path, LoadContext& ctx) {
    try {
        return AssetStore::instance().loadAsset<T>(path);
    } catch (const DataError& e) {
        // The asset's own error already names its file and field; say who asked for it.
        throw DataError(std::string(e.what()) + " (referenced from " + ctx.where() + ")");
    }
}
}  // namespace detail

template <class T>
struct FieldIO<AssetRef<T>> {
    static void read(const json& in, AssetRef<T>& out, LoadContext& ctx) {
        const std::string path = detail::readAssetPath(in, ctx);
        out = path.empty() ? AssetRef<T>() : detail::loadAssetField<T>(path, ctx);
    }
    static json write(const AssetRef<T>& a, const DumpContext&) {
        if (!a) return nullptr;
        return a.path();
    }
};

// ---- field rules -----------------------------------------------------------------

// How docs/DATA.md and the errors word a rule: its parts ("0 or more", "0..1",
// "more than 0 and less than 180", "0 or more, or -1", "at least one",
// "min <= max"), joined by ", "; "" for none.
std::string ruleText(const FieldRule& rule);
std::vector<std::string> ruleParts(const FieldRule& rule);

namespace detail {

template <class T>
inline constexpr bool kAlwaysFalse = false;
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using element = T;
};
template <class T>
concept Number = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
// A range record: both ends are fields of it.
template <class T>
concept RangeRecord = requires(const T& r) {
    r.min;
    r.max;
};

// Calls f(number) for every number of a value that a bound applies to.
template <class T, class F>
void forEachNumber(const T& v, F&& f) {
    if constexpr (Number<T>) {
        f(static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
        for (int i = 0; i < T::length(); ++i) f(static_cast<double>(v[i]));
    } else if constexpr (std::is_same_v<T, Color>) {
        for (float c : {v.r, v.g, v.b, v.a}) f(static_cast<double>(c));
    } else if constexpr (IsVector<T>::value) {
        for (const auto& e : v) forEachNumber(e, f);
    } else if constexpr (RangeRecord<T>) {
        forEachNumber(v.min, f);
        forEachNumber(v.max, f);
    } else {
        static_assert(kAlwaysFalse<T>, "a bound needs a value made of numbers");
    }
}

bool withinRule(const FieldRule& rule, double v);
[[noreturn]] void failRule(const FieldRule& rule, double found, bool oneNumber, LoadContext& ctx);
[[noreturn]] void failOrder(const std::string& low, const std::string& high, LoadContext& ctx);
std::string numberText(double v);

template <class T>
void checkRule(const FieldRule& rule, const T& v, LoadContext& ctx) {
    if (rule.bounded())
        forEachNumber(v, [&](double n) {
            if (!withinRule(rule, n)) failRule(rule, n, Number<T>, ctx);
        });
    if constexpr (RangeRecord<T>) {
        if (!rule.ordered) return;
        using End = std::remove_cvref_t<decltype(v.min)>;
        if constexpr (Number<End>) {
            if (v.min > v.max) failOrder(numberText(double(v.min)), numberText(double(v.max)), ctx);
        } else {
            for (int i = 0; i < End::length(); ++i)
                if (v.min[i] > v.max[i]) failOrder(numberText(double(v.min[i])), numberText(double(v.max[i])), ctx);
        }
    }
}

// The field of T at index I, read from `value` when it is named `key`.
template <HasFields T, size_t I>
bool readFieldAt(const std::string& key, const json& value, T& out, LoadContext& ctx) {
    constexpr auto f = std::get<I>(T::fields());
    if (key != f.name) return false;
    using FieldT = std::remove_cvref_t<decltype(f)>;
    using V = typename FieldT::value_type;
    static_assert(!f.rule.ordered || RangeRecord<V>, "ordered() is for a range with min and max");
    static_assert(!f.rule.nonEmpty || requires(const V& v) { v.empty(); }, "nonEmpty() is for a list");
    ctx.fieldPath.push_back(f.name);
    // State fields are never read, so their types need no reader.
    if constexpr (FieldT::kind == FieldKind::State) {
        ctx.fail("is run-time state, not a setting: remove it from the data");
    } else {
        FieldIO<V>::read(value, out.*(f.member), ctx);
        if constexpr (f.rule.bounded() || f.rule.ordered) checkRule(f.rule, out.*(f.member), ctx);
    }
    ctx.fieldPath.pop_back();
    return true;
}

template <HasFields T, size_t... I>
bool readNamedField(const std::string& key, const json& value, T& out, LoadContext& ctx, std::index_sequence<I...>) {
    return (readFieldAt<T, I>(key, value, out, ctx) || ...);
}

// A list that must not be empty is checked on the record as read: leaving it
// out leaves it empty.
template <HasFields T, size_t I>
void checkNonEmptyAt(const T& out, LoadContext& ctx) {
    constexpr auto f = std::get<I>(T::fields());
    if constexpr (f.rule.nonEmpty) {
        if ((out.*(f.member)).empty()) {
            ctx.fieldPath.push_back(f.name);
            ctx.fail("needs at least one entry");
        }
    }
}

template <HasFields T, size_t... I>
void checkNonEmpty(const T& out, LoadContext& ctx, std::index_sequence<I...>) {
    (checkNonEmptyAt<T, I>(out, ctx), ...);
}

}  // namespace detail

// ---- record field walking -----------------------------------------------------

template <HasFields T>
void readFields(const json& in, T& out, LoadContext& ctx) {
    if (!in.is_object()) detail::wrongType(in, "an object of fields", ctx);
    constexpr auto indices = std::make_index_sequence<std::tuple_size_v<decltype(T::fields())>>{};
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (!detail::readNamedField(it.key(), it.value(), out, ctx, indices)) {
            ctx.fieldPath.push_back(it.key());
            ctx.fail("unknown field");
        }
    }
    detail::checkNonEmpty(out, ctx, indices);
    // Records and components that rebuild derived state from their stored fields
    // do it here, in every read (a run-time copy of a template runs no OnValidate).
    if constexpr (requires(T& t) { t.OnAfterDeserialize(); }) out.OnAfterDeserialize();
    // Records with rules across fields check them here and fail through ctx.
    if constexpr (requires(T& t) { t.CheckData(ctx); }) out.CheckData(ctx);
}

template <HasFields T>
json writeFields(const T& value, const DumpContext& ctx) {
    json o = json::object();
    forEachField<T>([&](auto f) {
        using V = typename decltype(f)::value_type;
        o[f.name] = FieldIO<V>::write(value.*(f.member), ctx);
    });
    return o;
}

// ---- field descriptions -------------------------------------------------------

// One field of a type, for tools and for the test that holds docs/DATA.md to
// the tables: `path` is the field's name after the names of the records it sits
// in ("playerData.moveSpeed", "suckRadiusUpgrades[].cost"); `rule` is ruleParts.
struct FieldDoc {
    std::string path;
    bool state = false;
    std::vector<std::string> rule;
};

// Appends T's fields and, under each setting that is a record or a list of
// records, that record's fields.
template <HasFields T>
void describeFields(std::vector<FieldDoc>& out, const std::string& prefix = {}) {
    forEachField<T>([&](auto f) {
        using FieldT = decltype(f);
        using V = typename FieldT::value_type;
        out.push_back(FieldDoc{prefix + f.name, FieldT::kind == FieldKind::State, ruleParts(f.rule)});
        if constexpr (FieldT::kind == FieldKind::Setting) {
            if constexpr (HasFields<V>) {
                describeFields<V>(out, prefix + f.name + ".");
            } else if constexpr (detail::IsVector<V>::value) {
                using E = typename detail::IsVector<V>::element;
                if constexpr (HasFields<E>) describeFields<E>(out, prefix + f.name + "[].");
            }
        }
    });
}

}  // namespace eng
