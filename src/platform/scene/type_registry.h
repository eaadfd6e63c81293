#pragma once
// The explicit list of component and design-asset types that data files may
// name. Types are registered by name in one place (engine types by
// registerEngineTypes, game types by the game's own list), never by static
// initialisers that a linker could drop.
//
// A registered type also lists its invocable operations: the few public
// operations that may be called by name with one argument (invoke below).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/component_type.h"
#include "platform/scene/field_io.h"

namespace eng {

struct AssetType {
    std::string name;
    std::type_index type = typeid(void);
    std::shared_ptr<void> (*load)(const json& fields, LoadContext&) = nullptr;
    std::vector<FieldDoc> (*describe)() = nullptr;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();

    template <class T>
    ComponentType& addComponent(std::string name);
    template <class T>
    void addAsset(std::string name);

    const ComponentType* findComponent(std::string_view name) const;
    const AssetType* findAsset(std::string_view name) const;
    const AssetType* findAsset(std::type_index type) const;
    // Every registered type: components by name, assets in registration order.
    std::vector<const ComponentType*> componentTypes() const;
    std::vector<const AssetType*> assetTypes() const;

    // The entry for T, registered or not (an unregistered type has an empty name
    // and no designer fields).
    template <class T>
    static const ComponentType& componentType();

private:
    template <class T>
    static ComponentType& entryFor();

    std::unordered_map<std::string, ComponentType*> components_;
    std::vector<std::unique_ptr<AssetType>> assets_;
};

// Calls the named operation of the component's type with `arg`. False (and a
// warning) when the type has no such operation taking an Arg.
template <class Arg>
bool invoke(Component& target, std::string_view opName, const Arg& arg);

// ---- implementation -----------------------------------------------------------

namespace detail {
bool invokeErased(Component& target, std::string_view opName, std::type_index argType, const void* arg);
}  // namespace detail

template <class T>
ComponentType& TypeRegistry::entryFor() {
    // The entry itself lives in component_type.h, where the world reaches it
    // without the JSON library; only the field reader and writer are added here.
    ComponentType& e = detail::componentEntry<T>();
    if constexpr (HasFields<T>) {
        if (!e.read) {
            e.read = [](Component& c, const json& in, LoadContext& ctx) { readFields(in, static_cast<T&>(c), ctx); };
            e.write = [](const Component& c, const DumpContext& ctx) {
                return writeFields(static_cast<const T&>(c), ctx);
            };
            e.describe = [] {
                std::vector<FieldDoc> docs;
                describeFields<T>(docs);
                return docs;
            };
        }
    }
    return e;
}

template <class T>
const ComponentType& TypeRegistry::componentType() {
    return entryFor<T>();
}

template <class T>
ComponentType& TypeRegistry::addComponent(std::string name) {
    ComponentType& e = entryFor<T>();
    e.name = name;
    components_[std::move(name)] = &e;
    return e;
}

template <class T>
void TypeRegistry::addAsset(std::string name) {
    auto a = std::make_unique<AssetType>();
    a->name = std::move(name);
    a->type = typeid(T);
    a->load = [](const json& in, LoadContext& ctx) -> std::shared_ptr<void> {
        auto asset = std::make_shared<T>();
        if constexpr (HasFields<T>) readFields(in, *asset, ctx);
        return asset;
    };
    if constexpr (HasFields<T>)
        a->describe = [] {
            std::vector<FieldDoc> docs;
            describeFields<T>(docs);
            return docs;
        };
    assets_.push_back(std::move(a));
}

template <class Arg>
bool invoke(Component& target, std::string_view opName, const Arg& arg) {
    return detail::invokeErased(target, opName, typeid(Arg), &arg);
}

}  // namespace eng
