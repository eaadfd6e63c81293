#include "platform/scene/assets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>
#include <sstream>

#include "platform/scene/data_error.h"
#include "platform/scene/field_io.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"

namespace eng {

namespace {
const std::string kNoTemplate;
}
const std::string& Template::path() const { return data_ ? data_->path : kNoTemplate; }
const std::string& Template::name() const { return data_ ? data_->rootName : kNoTemplate; }

AssetStore& AssetStore::instance() {
    static AssetStore store;
    return store;
}

namespace {
// Designers' files nest a few levels; a file nested deeper than this is refused
// before parsing, so that a broken or hostile file cannot exhaust the stack.
constexpr int kMaxJsonDepth = 128;

bool nestingWithin(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The parser refuses a number too large for a double ("number overflow")
// without a word of where it stands. Such numbers are written back as strings
// that start with this mark and the text is parsed again; each marked string
// then becomes a binary value holding the number as written, which no field
// reader accepts, so the field it was written for reports it by name
// (detail::wrongType). Good files never take this path.
constexpr std::string_view kOverflowMark = "\x01number-overflow:";

std::string markOverflowingNumbers(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 64);
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString || !(c == '-' || (c >= '0' && c <= '9'))) {
            if (inString) {
                if (escaped) escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            }
            out += c;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != '\0' && std::strchr("0123456789+-.eE", text[end]) != nullptr) ++end;
        const std::string number = text.substr(i, end - i);
        if (std::isinf(std::strtod(number.c_str(), nullptr)))
            out += "\"\\u0001number-overflow:" + number + "\"";
        else
            out += number;
        i = end;
    }
    return out;
}

void unmarkOverflowingNumbers(json& j) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.compare(0, kOverflowMark.size(), kOverflowMark) == 0)
            j = json::binary(
                std::vector<std::uint8_t>(s.begin() + static_cast<std::ptrdiff_t>(kOverflowMark.size()), s.end()));
    } else if (j.is_structured()) {
        for (json& e : j) unmarkOverflowingNumbers(e);
    }
}
}  // namespace

json parseDataText(const std::string& file, const std::string& text) {
    if (!nestingWithin(text, kMaxJsonDepth))
        throw DataError(file + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        try {
            return json::parse(text);
        } catch (const json::out_of_range& e) {
            if (e.id != 406) throw;
            json j = json::parse(markOverflowingNumbers(text));
            unmarkOverflowingNumbers(j);
            return j;
        }
    } catch (const json::exception& e) {  // parse errors, and numbers out of range
        throw DataError(file + ": not valid JSON: " + e.what());
    }
}

json AssetStore::readJson(const std::string& relativePath) const {
    const std::string full = root_.empty() ? relativePath : root_ + "/" + relativePath;
    std::ifstream in(full, std::ios::binary);
    if (!in) throw DataError(relativePath + ": file not found (looked for " + full + ")");
    // A folder opens like a file and then reads as no text at all.
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw DataError(relativePath + ": is a folder, not a file (" + full + ")");
    std::stringstream buf;
    buf << in.rdbuf();
    return parseDataText(relativePath, buf.str());
}

const json& AssetStore::sceneJson(const std::string& relativePath) {
    auto it = scenes_.find(relativePath);
    if (it != scenes_.end()) return *it->second;
    auto j = std::make_shared<json>(readJson(relativePath));
    return *scenes_.emplace(relativePath, std::move(j)).first->second;
}

Template AssetStore::loadTemplate(const std::string& relativePath) {
    auto it = templates_.find(relativePath);
    if (it != templates_.end()) return Template(it->second);
    auto data = std::make_shared<TemplateData>();
    data->path = relativePath;
    data->root = readJson(relativePath);
    if (!data->root.is_object()) throw DataError(relativePath + ": a template is one entity object");
    if (auto n = data->root.find("name"); n != data->root.end() && n->is_string())
        data->rootName = n->get<std::string>();
    else
        data->rootName = "Entity";
    // Registered before the check, so that a template naming itself does not loop.
    templates_[relativePath] = data;
    try {
        // Built once into a world of its own, so that every field, reference and
        // nested file is checked, and every validation hook run, now rather than
        // when the game first copies it (copies run none).
        World scratch(World::Scratch{});
        buildTemplate(scratch, *data, nullptr, Validation::Run);
    } catch (...) {
        templates_.erase(relativePath);
        throw;
    }
    return Template(data);
}

std::shared_ptr<void> AssetStore::loadAssetErased(const std::string& relativePath, std::type_index type) {
    auto it = assets_.find(relativePath);
    if (it != assets_.end()) {
        if (it->second.type != type) {
            const AssetType* want = TypeRegistry::instance().findAsset(type);
            throw DataError(relativePath + ": is not a " + (want ? want->name : std::string("design asset")) +
                            " asset");
        }
        return it->second.asset;
    }
    const json j = readJson(relativePath);
    LoadContext ctx;
    ctx.file = relativePath;
    if (!j.is_object()) ctx.fail("a design asset is {\"type\": name, \"fields\": {...}}");
    for (auto k = j.begin(); k != j.end(); ++k)
        if (k.key() != "type" && k.key() != "fields") {
            ctx.fieldPath = {k.key()};
            ctx.fail("unknown key (a design asset has \"type\" and \"fields\")");
        }
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) ctx.fail("a design asset needs a \"type\" name");
    const AssetType* want = TypeRegistry::instance().findAsset(type);
    if (!want) ctx.fail("asset type is not registered");
    if (t->get<std::string>() != want->name)
        ctx.fail("is a \"" + t->get<std::string>() + "\" asset, but a \"" + want->name + "\" is needed here");
    static const json kEmpty = json::object();
    auto f = j.find("fields");
    std::shared_ptr<void> asset = want->load(f == j.end() ? kEmpty : *f, ctx);
    // Design assets hold no entities; an entity path in one is reported here.
    for (auto& fix : ctx.fixups) fix();
    assets_.emplace(relativePath, AssetEntry{type, asset});
    return asset;
}

void AssetStore::clear() {
    templates_.clear();
    assets_.clear();
    scenes_.clear();
}

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

const ComponentType* TypeRegistry::findComponent(std::string_view name) const {
    auto it = components_.find(std::string(name));
    return it == components_.end() ? nullptr : it->second;
}

const AssetType* TypeRegistry::findAsset(std::string_view name) const {
    for (const auto& a : assets_)
        if (a->name == name) return a.get();
    return nullptr;
}

std::vector<const ComponentType*> TypeRegistry::componentTypes() const {
    std::vector<const ComponentType*> all;
    for (const auto& [name, type] : components_) all.push_back(type);
    std::sort(all.begin(), all.end(), [](const ComponentType* a, const ComponentType* b) { return a->name < b->name; });
    return all;
}

std::vector<const AssetType*> TypeRegistry::assetTypes() const {
    std::vector<const AssetType*> all;
    for (const auto& a : assets_) all.push_back(a.get());
    return all;
}

const AssetType* TypeRegistry::findAsset(std::type_index type) const {
    for (const auto& a : assets_)
        if (a->type == type) return a.get();
    return nullptr;
}

}  // namespace eng
