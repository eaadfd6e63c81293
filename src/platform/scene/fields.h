#pragma once
// Designer fields, declared once per type as a table of member pointers:
//
//   static constexpr auto fields() {
//       return std::tuple{eng::field("suckRadius", &GhostSucker::suckRadius), ...};
//   }
//
// The data loader, the state dump and any inspector walk the same table
// (see platform/field_io.h). A type without fields() has no designer data.
//
// A class built on another one composes its table from its base's, so that a
// base field is declared once:
//
//   static constexpr auto fields() {
//       return std::tuple_cat(RopeCollider::fields(), std::tuple{eng::field("radius", &CircleCollider::radius)});
//   }
//
// (a pointer to a member of the base reads and writes that member of the
// derived object). The table's order is the dump's order.
//
// A setting may carry the values it accepts, declared with it:
//
//   eng::field("radius", &SphereCollider::radius).min(0)
//   eng::field("fieldOfView", &Camera::fieldOfView).above(0).below(180)
//   eng::field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).range(0, 1)
//   eng::field("cost", &UpgradeData::cost).min(0).orExactly(-1)
//   eng::field("levels", &GameDesignAsset::levels).nonEmpty()
//   eng::field("money", &RarityData::money).min(0).ordered()
//
// The loader checks every rule on the values a data file gives (scenes,
// templates and design assets alike) and reports a break as a data error
// naming the field; docs/DATA.md shows each rule beside the field's meaning
// (ruleText, platform/scene/field_io.h, words it the same way in both). A
// bound applies to every number of the value: a number, each component of a
// vector or colour, each element of a list, both ends of a range (a record
// with `min` and `max`). Whatever the rule, every float read is finite and fits
// 32 bits, and every colour component is 0..1.
//
// Declaring fields needs no JSON: this header is all a component's header
// includes. Reading and writing them is platform/scene/field_io.h's, which the
// engine's loader and dump include; a header that defines a rule across fields
// inline or a reader for a type of its own includes platform/scene/field_io_fwd.h.
#include <limits>
#include <tuple>
#include <type_traits>

namespace eng {

// Where a value is being read (platform/scene/field_io_fwd.h). Records with
// rules across fields declare `void CheckData(LoadContext& ctx)`; the loader
// calls it after their fields are read, and it fails through ctx.
struct LoadContext;

// A setting is designer data: read from data files and written to the dump.
// State is what the component works out at run time: written to the dump so
// that tools and tests see it, but a data file that sets it is a data error.
enum class FieldKind { Setting, State };

// The values a setting accepts. Bounds are open or closed at either end (an
// infinite one is no bound); `exception` is one value outside them that the
// game reads with a meaning of its own (an upgrade cost of -1 ends the table).
struct FieldRule {
    static constexpr double kNone = std::numeric_limits<double>::infinity();

    double low = -kNone;
    double high = kNone;
    bool lowOpen = false;   // true: the value must be above `low`, not equal to it
    bool highOpen = false;
    bool hasException = false;
    double exception = 0;
    bool nonEmpty = false;  // a list: at least one element (checked even when left out)
    bool ordered = false;   // a range: min is not above max

    constexpr bool bounded() const { return low != -kNone || high != kNone; }
};

template <class Owner, class T, FieldKind Kind = FieldKind::Setting>
struct Field {
    const char* name;
    T Owner::*member;
    FieldRule rule{};
    using owner_type = Owner;
    using value_type = T;
    static constexpr FieldKind kind = Kind;

    // Each returns the field with one more condition on its values. Run-time
    // state is never read from data, so it takes no rule.
    constexpr Field min(double v) const { return with([&](FieldRule& r) { r.low = v, r.lowOpen = false; }); }
    constexpr Field above(double v) const { return with([&](FieldRule& r) { r.low = v, r.lowOpen = true; }); }
    constexpr Field max(double v) const { return with([&](FieldRule& r) { r.high = v, r.highOpen = false; }); }
    constexpr Field below(double v) const { return with([&](FieldRule& r) { r.high = v, r.highOpen = true; }); }
    constexpr Field range(double lo, double hi) const { return min(lo).max(hi); }
    constexpr Field orExactly(double v) const {
        return with([&](FieldRule& r) { r.hasException = true, r.exception = v; });
    }
    constexpr Field nonEmpty() const { return with([](FieldRule& r) { r.nonEmpty = true; }); }
    constexpr Field ordered() const { return with([](FieldRule& r) { r.ordered = true; }); }

private:
    template <class F>
    constexpr Field with(F change) const {
        static_assert(Kind == FieldKind::Setting, "run-time state is not read from data and takes no rule");
        Field f = *this;
        change(f.rule);
        return f;
    }
};

template <class Owner, class T>
constexpr Field<Owner, T> field(const char* name, T Owner::*member) {
    return Field<Owner, T>{name, member};
}

// Run-time state, dumped but never read from data.
template <class Owner, class T>
constexpr Field<Owner, T, FieldKind::State> state(const char* name, T Owner::*member) {
    return Field<Owner, T, FieldKind::State>{name, member};
}

template <class T>
concept HasFields = requires { T::fields(); };

// Calls f(field) for every field of T, in declaration order.
template <HasFields T, class F>
constexpr void forEachField(F&& f) {
    std::apply([&](auto... fs) { (f(fs), ...); }, T::fields());
}

// Enumerations are designer fields by name: a table of entries found by
// argument-dependent lookup,
//
//   inline constexpr EnumEntry<UiShape> kUiShapeEntries[] = {{UiShape::Rect, "Rect"}, ...};
//   inline const auto& enumEntries(UiShape) { return kUiShapeEntries; }
template <class E>
struct EnumEntry {
    E value;
    const char* name;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { enumEntries(e); };

}  // namespace eng
