#include "platform/scene/field_io.h"

#include <cstdio>

#include "platform/scene/scene_loader.h"

namespace eng {

std::string LoadContext::where() const {
    std::string w = file.empty() ? std::string("(data)") : file;
    if (!entityPath.empty()) w += ": entity \"" + entityPath + "\"";
    if (!component.empty()) w += ": component " + component;
    if (!fieldPath.empty()) {
        std::string f;
        for (const auto& p : fieldPath) {
            if (!f.empty() && p[0] != '[') f += '.';
            f += p;
        }
        w += ": field \"" + f + "\"";
    }
    return w;
}

void LoadContext::fail(const std::string& what) const { throw DataError(where() + ": " + what); }

namespace detail {

const char* jsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "true/false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "a whole number";
        case json::value_t::number_float: return "a number";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return "something else";
    }
}

void wrongType(const json& in, const char* expected, LoadContext& ctx) {
    ctx.fail(std::string("expected ") + expected + ", found " + jsonTypeName(in));
}

void readEntityReference(const json& in, LoadContext& ctx, std::function<void(Entity*, LoadContext&)> assign) {
    if (in.is_null()) return;
    if (!in.is_string()) wrongType(in, "an entity path or null", ctx);
    std::string path = in.get<std::string>();
    if (path.empty()) return;
    // The error must name where the reference was written, not where it is resolved.
    LoadContext at;
    at.file = ctx.file;
    at.entityPath = ctx.entityPath;
    at.component = ctx.component;
    at.fieldPath = ctx.fieldPath;
    auto* find = &ctx.findEntity;
    ctx.fixups.push_back([find, path = std::move(path), at = std::move(at), assign = std::move(assign)]() mutable {
        Entity* e = (*find) ? (*find)(path) : nullptr;
        if (!e) at.fail("no entity at path \"" + path + "\" in this file");
        assign(e, at);
    });
}

json entityPathOrNull(const Entity* e) {
    if (!e) return nullptr;
    return e->path();
}

std::string readAssetPath(const json& in, LoadContext& ctx) {
    if (in.is_null()) return {};
    if (!in.is_string()) wrongType(in, "a file path under assets/ or null", ctx);
    std::string path = in.get<std::string>();
    // Paths stay inside the assets folder.
    if (!path.empty() && (path[0] == '/' || path.find("..") != std::string::npos))
        ctx.fail("file path \"" + path + "\" must be relative and stay inside assets/");
    return path;
}

}  // namespace detail

void FieldIO<Quat>::read(const json& in, Quat& out, LoadContext& ctx) {
    if (in.is_array() && in.size() == 3) {
        auto a = detail::readFloats<3>(in, ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        out = quatFromEuler({a[0], a[1], a[2]});
        return;
    }
    auto a = detail::readFloats<4>(in, ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
    Quat q(a[3], a[0], a[1], a[2]);
    const float len = glm::length(q);
    if (!(len > 1e-6f)) ctx.fail("a rotation quaternion must not be zero");
    out = q / len;
}

void FieldIO<Color>::read(const json& in, Color& out, LoadContext& ctx) {
    if (in.is_string()) {
        const std::string s = in.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok) ctx.fail("a colour is \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1");
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    if (in.is_array() && in.size() == 3) {
        auto c = detail::readFloats<3>(in, ctx, "[r, g, b] or [r, g, b, a]");
        out = {c[0], c[1], c[2], 1.0f};
        return;
    }
    auto c = detail::readFloats<4>(in, ctx, "[r, g, b] or [r, g, b, a]");
    out = {c[0], c[1], c[2], c[3]};
}

void FieldIO<Template>::read(const json& in, Template& out, LoadContext& ctx) {
    const std::string path = detail::readAssetPath(in, ctx);
    if (path.empty()) {
        out = Template();
        return;
    }
    try {
        out = AssetStore::instance().loadTemplate(path);
    } catch (const DataError& e) {
        throw DataError(std::string(e.what()) + " (referenced from " + ctx.where() + ")");
    }
}

}  // namespace eng
