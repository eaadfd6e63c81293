#pragma once
// A component type's entry: what the world needs to create, hook and name a
// component, and (once the type is registered or its fields are first asked
// for, in type_registry.h) its field reader and writer. Kept apart from the
// registry so that the world's header, which every component's code includes,
// needs no JSON library: the reader and writer are only pointers here.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/field_io_fwd.h"

namespace eng {

struct FieldDoc;  // field_io.h

struct Invocable {
    std::string name;
    std::type_index argType;
    void (*call)(Component&, const void* arg);
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    uint8_t hooks = 0;
    std::unique_ptr<Component> (*create)() = nullptr;
    void (*read)(Component&, const json&, LoadContext&) = nullptr;
    json (*write)(const Component&, const DumpContext&) = nullptr;
    // Its designer fields with their rules (none without fields()).
    std::vector<FieldDoc> (*describe)() = nullptr;
    std::vector<Invocable> invocables;

    // Adds an operation callable by name: .invocable<&VirtualJoystick::OnDrag>("OnDrag").
    template <auto Method>
    ComponentType& invocable(std::string opName);
};

// ---- implementation -----------------------------------------------------------

namespace detail {
template <class T>
struct MemberTraits;
template <class C, class A>
struct MemberTraits<void (C::*)(A)> {
    using Class = C;
    using Arg = std::remove_cvref_t<A>;
};
// The one entry of T: type, hooks and factory. Fields reach it through
// TypeRegistry::componentType<T>() or addComponent<T>(); a type that never goes
// through either (a test's helper component) dumps no fields.
template <class T>
ComponentType& componentEntry() {
    static ComponentType entry = [] {
        ComponentType e;
        e.type = typeid(T);
        e.hooks = hookBitsOf<T>();
        if constexpr (std::is_default_constructible_v<T>) {
            e.create = []() -> std::unique_ptr<Component> { return makeComponent<T>(); };
        }
        return e;
    }();
    return entry;
}
}  // namespace detail

template <auto Method>
ComponentType& ComponentType::invocable(std::string opName) {
    using Traits = detail::MemberTraits<decltype(Method)>;
    using C = typename Traits::Class;
    using A = typename Traits::Arg;
    // Registration may run more than once (tests, tools); keep one entry per operation.
    for (const Invocable& op : invocables)
        if (op.name == opName && op.argType == std::type_index(typeid(A))) return *this;
    invocables.push_back(Invocable{std::move(opName), typeid(A), [](Component& c, const void* arg) {
                                       (static_cast<C&>(c).*Method)(*static_cast<const A*>(arg));
                                   }});
    return *this;
}

}  // namespace eng
