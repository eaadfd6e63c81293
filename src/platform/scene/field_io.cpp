/*
 * Reads JSON values into engine field types and words the errors for data that does not fit. Each
 * reader tests the shape of its input, converts it and writes the result to `out`; a mismatch goes
 * to LoadContext::fail, which throws a DataError prefixed with the current location. Assets are
 * loaded during the read, while entity references are only queued in ctx.fixups and resolved when
 * those run. The rule functions keep one wording of a bound for both descriptions and failures.
 */
#include "platform/scene/field_io.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/scene/scene_loader.h"

namespace eng {

// Empty parts are left out. With file "a.json", component "Gun" and fieldPath {"upgrades", "[2]",
// "cost"} the result is: a.json: component Gun: field "upgrades[2].cost".
std::string LoadContext::where() const {
    std::string w = file.empty() ? std::string("(data)") : file;
    if (!entityPath.empty()) w += ": entity \"" + entityPath + "\"";
    if (!component.empty()) w += ": component " + component;
    if (!fieldPath.empty()) {
        std::string f;
        for (const auto& p : fieldPath) {
            // A list index such as "[2]" attaches directly to the name before it; only names get a
            // dot.
            if (!f.empty() && p[0] != '[') f += '.';
            f += p;
        }
        w += ": field \"" + f + "\"";
    }
    return w;
}

// Always throws, so callers use values after a failed check without a return or an else.
void LoadContext::fail(const std::string& what) const { throw DataError(where() + ": " + what); }

std::vector<std::string> ruleParts(const FieldRule& r) {
    std::vector<std::string> parts;
    using detail::numberText;
    // kNone marks a missing upper bound and its negative a missing lower one.
    const bool low = r.low != -FieldRule::kNone, high = r.high != FieldRule::kNone;
    std::string bounds;
    if (low && high && !r.lowOpen && !r.highOpen)
        bounds = numberText(r.low) + ".." + numberText(r.high);
    else if (low && high)
        bounds = (r.lowOpen ? "more than " + numberText(r.low) : numberText(r.low) + " or more") + " and " +
                 (r.highOpen ? "less than " + numberText(r.high) : numberText(r.high) + " or less");
    else if (low)
        bounds = r.lowOpen ? "more than " + numberText(r.low) : numberText(r.low) + " or more";
    else if (high)
        bounds = r.highOpen ? "less than " + numberText(r.high) : numberText(r.high) + " or less";
    if (!bounds.empty()) {
        // The exception is worded only next to a bound, as in "0 or more, or -1".
        if (r.hasException) bounds += ", or " + numberText(r.exception);
        parts.push_back(bounds);
    }
    if (r.nonEmpty) parts.push_back("at least one");
    if (r.ordered) parts.push_back("min <= max");
    return parts;
}

std::string ruleText(const FieldRule& r) {
    std::string text;
    for (const std::string& p : ruleParts(r)) text += (text.empty() ? "" : ", ") + p;
    return text;
}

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

// Both paths end in fail, which the [[noreturn]] declaration depends on.
void wrongType(const json& in, const char* expected, LoadContext& ctx) {
    // parseDataText leaves a number too large for a double as a binary value
    // holding its text, so that the field it was written for is named here.
    if (in.is_binary()) {
        const auto& bytes = in.get_binary();
        ctx.fail("the number " + std::string(bytes.begin(), bytes.end()) + " is too large");
    }
    ctx.fail(std::string("expected ") + expected + ", found " + jsonTypeName(in));
}

// %g keeps six significant digits, so 0.1f widened to double prints as 0.1 and 1234567 as
// 1.23457e+06. The longest results stay well under 32 characters.
std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

float checkedFloat(const json& in, LoadContext& ctx) {
    // Whole numbers (at most about 1.8e19) always fit, and convert as they always have.
    if (!in.is_number_float()) return in.get<float>();
    // An infinity would spread through everything it touches (a speed of 1e39
    // turns the player's position into infinities within a second). The parser
    // already refuses what no double holds.
    const double d = in.get<double>();
    // Compared as a double, before the cast: converting a value outside float's range is
    // undefined.
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        ctx.fail("the number " + numberText(d) + " does not fit a 32-bit float (at most 3.4e+38 either way)");
    return static_cast<float>(d);
}

bool withinRule(const FieldRule& r, double v) {
    if (r.hasException && v == r.exception) return true;
    if (r.lowOpen ? !(v > r.low) : !(v >= r.low)) return false;
    if (r.highOpen ? !(v < r.high) : !(v <= r.high)) return false;
    return true;
}

void failRule(const FieldRule& r, double found, bool oneNumber, LoadContext& ctx) {
    // The list and order parts are cleared from a copy, so that the message speaks only of the
    // bound that was broken: "must be 0..1, found 2".
    FieldRule bounds = r;
    bounds.nonEmpty = bounds.ordered = false;
    ctx.fail(std::string(oneNumber ? "must be " : "every number in it must be ") + ruleText(bounds) + ", found " +
             numberText(found));
}

void failOrder(const std::string& low, const std::string& high, LoadContext& ctx) {
    ctx.fail("min must not be more than max, found min " + low + " and max " + high);
}

// Null and "" queue nothing, leaving the null that the Ref readers set beforehand. Those readers
// pass an `assign` that holds a reference to the field, so the object being read must not move
// until the fixups have run; the vector reader resizes before reading its elements for this reason
// too.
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
    // Copied by value, as the readers pop fieldPath while they move on to other fields.
    at.fieldPath = ctx.fieldPath;
    // Held by pointer, so findEntity is consulted only when the fixup runs and may be set after
    // this read. The context must therefore outlive its fixups.
    auto* find = &ctx.findEntity;
    ctx.fixups.push_back([find, path = std::move(path), at = std::move(at), assign = std::move(assign)]() mutable {
        Entity* e = (*find) ? (*find)(path) : nullptr;
        // An unset findEntity ends here as well, and the throw means `assign` never receives null.
        if (!e) at.fail("no entity at path \"" + path + "\" in this file");
        assign(e, at);
    });
}

json entityPathOrNull(const Entity* e) {
    if (!e) return nullptr;
    return e->path();
}

// Null and "" both return an empty path, which callers take as no asset.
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
    // Any other shape lands here too, and readFloats reports it with both accepted forms.
    auto a = detail::readFloats<4>(in, ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
    // The data puts w last, but this constructor takes it first.
    Quat q(a[3], a[0], a[1], a[2]);
    const float len = glm::length(q);
    if (!(len > 1e-6f)) ctx.fail("a rotation quaternion must not be zero");
    // Scaled to unit length: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    out = q / len;
}

namespace {
// Colours are fractions everywhere in the engine (the renderer, blending,
// tints), so a component outside 0..1 is a slip, not a brighter colour.
void checkColour(const Color& c, LoadContext& ctx) {
    for (float v : {c.r, c.g, c.b, c.a})
        if (!(v >= 0 && v <= 1))
            ctx.fail("a colour's components are 0..1, found " + detail::numberText(double(v)));
}
}  // namespace

void FieldIO<Color>::read(const json& in, Color& out, LoadContext& ctx) {
    if (in.is_string()) {
        const std::string s = in.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length picks the form, since sscanf alone would ignore trailing text. "#FF8000"
        // gives 255, 128, 0 and keeps alpha at its initial 255, so the colour is about (1, 0.502,
        // 0, 1).
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok) ctx.fail("a colour is \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1");
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    if (in.is_array() && in.size() == 3) {
        auto c = detail::readFloats<3>(in, ctx, "[r, g, b] or [r, g, b, a]");
        out = {c[0], c[1], c[2], 1.0f};
        // `out` is already overwritten when this throws, so a failed read does not preserve the
        // old colour.
        checkColour(out, ctx);
        return;
    }
    auto c = detail::readFloats<4>(in, ctx, "[r, g, b] or [r, g, b, a]");
    out = {c[0], c[1], c[2], c[3]};
    checkColour(out, ctx);
}

void FieldIO<Template>::read(const json& in, Template& out, LoadContext& ctx) {
    const std::string path = detail::readAssetPath(in, ctx);
    if (path.empty()) {
        // An explicit null or "" clears a default template, whereas a missing key keeps it.
        out = Template();
        return;
    }
    try {
        out = AssetStore::instance().loadTemplate(path);
    } catch (const DataError& e) {
        // Nested templates can add one such suffix per level, tracing the chain from the broken
        // file outwards.
        throw DataError(std::string(e.what()) + " (referenced from " + ctx.where() + ")");
    }
}

}  // namespace eng
