#pragma once
// Designers' files: level and entity templates (assets/templates/**.json) and
// design assets (assets/design/**.json), referred to by their path under the
// assets folder. Each file is read and checked once, on first use, and then
// shared; references to them stay valid for the whole run.
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

namespace eng {

struct TemplateData;

// Parses a data file's text; DataError naming `file` when it is not valid JSON
// or is nested unreasonably deep.
nlohmann::ordered_json parseDataText(const std::string& file, const std::string& text);

// A stored entity hierarchy that can be copied (World::instantiate).
class Template {
public:
    Template() = default;
    explicit Template(std::shared_ptr<const TemplateData> data) : data_(std::move(data)) {}
    explicit operator bool() const { return data_ != nullptr; }
    const std::string& path() const;
    // Name of the template's root entity.
    const std::string& name() const;
    const TemplateData* data() const { return data_.get(); }
    bool operator==(const Template& o) const { return data_ == o.data_; }

private:
    std::shared_ptr<const TemplateData> data_;
};

// A design asset of type T, shared by every field that names the same file.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<T> asset, std::string path) : asset_(std::move(asset)), path_(std::move(path)) {}
    T* get() const { return asset_.get(); }
    T* operator->() const { return asset_.get(); }
    T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    const std::string& path() const { return path_; }
    bool operator==(const AssetRef& o) const { return asset_ == o.asset_; }

private:
    std::shared_ptr<T> asset_;
    std::string path_;
};

class AssetStore {
public:
    static AssetStore& instance();

    // The folder that file paths are relative to.
    void setRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }

    // Reads a JSON file under the root; DataError naming the file if it is
    // missing or not valid JSON.
    nlohmann::ordered_json readJson(const std::string& relativePath) const;

    // A scene file's JSON, read once and kept, so that reloads never meet a
    // file that changed or broke on disk after start-up.
    const nlohmann::ordered_json& sceneJson(const std::string& relativePath);

    // Loads (once) and checks a template; DataError on bad data.
    Template loadTemplate(const std::string& relativePath);

    // Loads (once) a design asset of type T; DataError on bad data or when the
    // file's "type" is not T's registered asset name.
    template <class T>
    AssetRef<T> loadAsset(const std::string& relativePath);

    // Forgets every loaded file (tests that rewrite fixtures).
    void clear();

private:
    std::shared_ptr<void> loadAssetErased(const std::string& relativePath, std::type_index type);

    std::string root_;
    std::unordered_map<std::string, std::shared_ptr<const TemplateData>> templates_;
    std::unordered_map<std::string, std::shared_ptr<nlohmann::ordered_json>> scenes_;
    struct AssetEntry {
        std::type_index type;
        std::shared_ptr<void> asset;
    };
    std::unordered_map<std::string, AssetEntry> assets_;
};

template <class T>
AssetRef<T> AssetStore::loadAsset(const std::string& relativePath) {
    return AssetRef<T>(std::static_pointer_cast<T>(loadAssetErased(relativePath, typeid(T))), relativePath);
}

}  // namespace eng
