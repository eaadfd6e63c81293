#pragma once
// What a header needs from platform/scene/field_io.h without the JSON library
// itself: the load context, complete (for rules across fields written inline,
// `void CheckData(LoadContext& ctx)`), and the declarations through which a
// module gives its own type a field reader,
//
//   template <>
//   struct FieldIO<LayerMask> {
//       static void read(const json& in, LayerMask& out, LoadContext& ctx);
//       static json write(const LayerMask& m, const DumpContext& ctx);
//   };
//
// with both functions defined in a .cpp that includes field_io.h. The type
// registry, which instantiates the readers of every registered type, includes
// field_io.h; each component's header brings the readers its field types declare.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class Entity;

using json = nlohmann::ordered_json;

// Where a value is being read, for error messages, and what to do with entity
// references, which are resolved only once the whole file has been built.
struct LoadContext {
    std::string file;        // relative to the assets folder
    std::string entityPath;  // "" for a design asset
    std::string component;   // type name, "" outside a component
    std::vector<std::string> fieldPath;
    // Finds an entity of the file being built by its path; set by the builder.
    std::function<Entity*(std::string_view path)> findEntity;
    // Deferred reference fix-ups, run after the whole file has been built.
    std::vector<std::function<void()>> fixups;

    // Throws a DataError: "<file>: entity "<path>": component <type>: field "<field>": <what>".
    [[noreturn]] void fail(const std::string& what) const;
    std::string where() const;
};

// Paths in the dump are entity paths in the live world.
struct DumpContext {};

template <class T, class Enable = void>
struct FieldIO;

}  // namespace eng
