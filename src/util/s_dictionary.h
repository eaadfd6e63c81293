#pragma once
// A dictionary that designers edit as a plain list of key/value pairs.
//
// The list (_list) is what the data file stores. After the owner's data has
// been loaded, OnAfterDeserialize rebuilds the dictionary from it; instead of
// stopping the load, a bad pair is marked in its errorCode ("Repeating Key",
// "Null Key") and _error is set. While _error is set, OnBeforeSerialize leaves
// the list alone, so the marks survive until the designer fixes the list.
//
// Entries enumerate in insertion order (a removed entry just drops out), so code
// that walks the dictionary visits keys in the order of the designer's list.
// Lookups go through a hash index: TKey needs std::hash and ==.
#include <concepts>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "platform/scene/fields.h"

namespace gs {

// Key types that have a null state: raw pointers, and pointer-like types that
// both compare with nullptr and test as a bool (smart pointers, std::function).
// Text is deliberately not one of them: an empty name is still a key.
template <class T>
concept NullableKey =
    std::is_pointer_v<T> || std::is_member_pointer_v<T> || std::is_null_pointer_v<T> ||
    requires(const T& key) {
        { key == nullptr } -> std::convertible_to<bool>;
        static_cast<bool>(key);
    };

// Whether a key counts as missing. A key type with a null state of its own (a
// handle, say) declares `bool IsNullKey(const Key&)` next to itself; the
// dictionary calls IsNullKey unqualified, so that overload is found and wins.
template <class TKey>
constexpr bool IsNullKey(const TKey& key) {
    if constexpr (NullableKey<TKey>) {
        return key == nullptr;
    } else {
        return false;
    }
}

template <class TKey, class TValue>
class SDictionary {
public:
    // One line of the designer's list.
    struct Pair {
        TKey key{};
        TValue value{};
        std::string errorCode;  // empty, "Repeating Key" or "Null Key"

        Pair() = default;
        Pair(TKey key, TValue value) : key(std::move(key)), value(std::move(value)) {}

        friend bool operator==(const Pair&, const Pair&) = default;

        static constexpr auto fields() {
            return std::tuple{eng::field("key", &Pair::key), eng::field("value", &Pair::value),
                              eng::field("errorCode", &Pair::errorCode)};
        }
    };

    using Entry = std::pair<TKey, TValue>;
    // Enumeration is read-only so that a key can never change under the index.
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // --- Dictionary operations ---

    std::size_t Count() const noexcept { return entries.size(); }
    const_iterator begin() const noexcept { return entries.begin(); }
    const_iterator end() const noexcept { return entries.end(); }

    bool ContainsKey(const TKey& key) const { return index.find(key) != index.end(); }

    // The value stored under key, or nullptr.
    TValue* Find(const TKey& key) {
        const auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second].second;
    }
    const TValue* Find(const TKey& key) const {
        const auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second].second;
    }

    // Copies the value under key into value and returns true; false (value
    // untouched) when there is none.
    bool TryGetValue(const TKey& key, TValue& value) const {
        const TValue* found = Find(key);
        if (!found) return false;
        value = *found;
        return true;
    }

    // The value under key; std::out_of_range when there is none.
    TValue& At(const TKey& key) {
        TValue* found = Find(key);
        if (!found) throw std::out_of_range("SDictionary: no entry for the key");
        return *found;
    }
    const TValue& At(const TKey& key) const {
        const TValue* found = Find(key);
        if (!found) throw std::out_of_range("SDictionary: no entry for the key");
        return *found;
    }

    // The value under key, added at the end with a default value if missing.
    TValue& operator[](const TKey& key) {
        if (TValue* found = Find(key)) return *found;
        Insert(key, TValue{});
        return entries.back().second;
    }

    // Adds a new entry at the end; std::invalid_argument if key is already there.
    void Add(const TKey& key, const TValue& value) {
        if (!TryAdd(key, value)) throw std::invalid_argument("SDictionary: the key is already present");
    }

    // Adds a new entry at the end; false (and no change) if key is already there.
    bool TryAdd(const TKey& key, const TValue& value) {
        if (ContainsKey(key)) return false;
        Insert(key, value);
        return true;
    }

    // Removes the entry under key; the others keep their order.
    bool Remove(const TKey& key) {
        const auto it = index.find(key);
        if (it == index.end()) return false;
        const std::size_t at = it->second;
        index.erase(it);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& slot : index) {
            if (slot.second > at) --slot.second;
        }
        return true;
    }

    void Clear() noexcept {
        index.clear();
        entries.clear();
    }

    // --- Storage callbacks, called by the engine around the owner's data ---

    // Before storing: the list becomes the dictionary's entries, unless the last
    // load found a problem (then the marked list is kept for the designer).
    void OnBeforeSerialize() {
        if (_error) return;
        _list.clear();
        _list.reserve(entries.size());
        for (const Entry& entry : entries) _list.emplace_back(entry.first, entry.second);
    }

    // After loading: rebuilds the dictionary from the list. The first pair with a
    // given key wins; later ones and missing keys are marked. A failure nobody
    // expects (a throwing hash, copy or allocation) is logged and ends the
    // rebuild there, keeping what was added before it.
    void OnAfterDeserialize() {
        _error = false;
        Clear();
        for (std::size_t i = 0; i < _list.size(); ++i) {
            Pair& pair = _list[i];
            try {
                pair.errorCode.clear();
                if (IsNullKey(pair.key)) {
                    pair.errorCode = "Null Key";
                    _error = true;
                } else if (ContainsKey(pair.key)) {
                    pair.errorCode = "Repeating Key";
                    _error = true;
                } else {
                    Add(pair.key, pair.value);
                }
            } catch (const std::exception& e) {
                Fail(i, e.what());
                return;
            } catch (...) {
                Fail(i, "unknown exception");
                return;
            }
        }
    }

    // --- The stored list ---

    std::vector<Pair>& List() noexcept { return _list; }
    const std::vector<Pair>& List() const noexcept { return _list; }
    bool HasError() const noexcept { return _error; }

    static constexpr auto fields() {
        return std::tuple{eng::field("_list", &SDictionary::_list),
                          eng::field("_error", &SDictionary::_error)};
    }

private:
    // Appends an entry whose key is known to be absent. On a throw nothing changes.
    void Insert(const TKey& key, TValue value) {
        entries.emplace_back(key, std::move(value));
        try {
            index.emplace(key, entries.size() - 1);
        } catch (...) {
            entries.pop_back();
            throw;
        }
    }

    void Fail(std::size_t pairIndex, const char* what) {
        _error = true;
        eng::Debug::LogError("SDictionary: could not add pair " + std::to_string(pairIndex) +
                             " of the list: " + what);
    }

    std::vector<Pair> _list;
    bool _error = false;

    std::vector<Entry> entries;                     // insertion order
    std::unordered_map<TKey, std::size_t> index;    // key -> position in entries
};

}  // namespace gs
