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
// Declaring fields needs no JSON: this header is all a component's header
// includes. Reading and writing them is platform/scene/field_io.h's, which the
// engine's loader and dump include; a header that defines a rule across fields
// inline or a reader for a type of its own includes platform/scene/field_io_fwd.h.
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

template <class Owner, class T, FieldKind Kind = FieldKind::Setting>
struct Field {
    const char* name;
    T Owner::*member;
    using owner_type = Owner;
    using value_type = T;
    static constexpr FieldKind kind = Kind;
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
