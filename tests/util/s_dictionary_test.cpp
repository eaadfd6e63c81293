#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "util/container.h"
#include "util/s_dictionary.h"

namespace gs {
namespace {

using Dict = SDictionary<std::string, int>;
using Pair = Dict::Pair;

std::vector<std::pair<std::string, int>> Entries(const Dict& d) {
    return {d.begin(), d.end()};
}

std::vector<std::string> Codes(const Dict& d) {
    std::vector<std::string> codes;
    for (const Pair& p : d.List()) codes.push_back(p.errorCode);
    return codes;
}

// Captures error lines of the debug log and keeps standard error quiet.
class SDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Debug::SetEchoToStderr(false);
        eng::Debug::SetCapture([this](eng::LogChannel channel, std::string_view text) {
            if (channel == eng::LogChannel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        eng::Debug::SetCapture({});
        eng::Debug::SetEchoToStderr(true);
    }
    std::vector<std::string> errors;
};

TEST_F(SDictionaryTest, DictionaryOperationsKeepInsertionOrder) {
    Dict d;
    d.Add("c", 3);
    d.Add("a", 1);
    EXPECT_TRUE(d.TryAdd("b", 2));
    EXPECT_FALSE(d.TryAdd("a", 100));
    EXPECT_THROW(d.Add("c", 100), std::invalid_argument);
    EXPECT_EQ(Entries(d), (std::vector<std::pair<std::string, int>>{{"c", 3}, {"a", 1}, {"b", 2}}));

    int v = -1;
    EXPECT_TRUE(d.TryGetValue("a", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(d.TryGetValue("zz", v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(d.Find("zz"), nullptr);
    EXPECT_THROW(d.At("zz"), std::out_of_range);

    d["a"] = 10;   // existing entry: replaced in place
    d["d"] += 4;   // missing entry: default value, appended
    EXPECT_EQ(d.At("a"), 10);
    EXPECT_EQ(Entries(d),
              (std::vector<std::pair<std::string, int>>{{"c", 3}, {"a", 10}, {"b", 2}, {"d", 4}}));
}

TEST_F(SDictionaryTest, RemoveKeepsTheOthersFindableAndInOrder) {
    Dict d;
    for (const char* k : {"a", "b", "c", "d"}) d.Add(k, static_cast<int>(k[0]));
    EXPECT_TRUE(d.Remove("b"));
    EXPECT_FALSE(d.Remove("b"));
    d.Add("b", 0);  // re-added at the end
    EXPECT_EQ(Entries(d), (std::vector<std::pair<std::string, int>>{
                              {"a", 'a'}, {"c", 'c'}, {"d", 'd'}, {"b", 0}}));
    // Every lookup still lands on its own entry after the shift.
    for (const auto& [key, value] : d) EXPECT_EQ(d.At(key), value) << key;
    EXPECT_EQ(d.Count(), 4u);
    d.Clear();
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_FALSE(d.ContainsKey("a"));
}

TEST_F(SDictionaryTest, FirstOfARepeatedKeyWinsAndLaterOnesAreMarked) {
    Dict d;
    d.List() = {Pair("A", 1), Pair("B", 2), Pair("A", 3), Pair("C", 4), Pair("B", 5)};
    d.OnAfterDeserialize();
    EXPECT_TRUE(d.HasError());
    EXPECT_EQ(Entries(d), (std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 2}, {"C", 4}}));
    EXPECT_EQ(Codes(d), (std::vector<std::string>{"", "", "Repeating Key", "", "Repeating Key"}));
    EXPECT_TRUE(errors.empty()) << "marks are for the designer, not the log";
}

TEST_F(SDictionaryTest, MarkedListSurvivesStoringUntilCorrected) {
    Dict d;
    d.List() = {Pair("A", 1), Pair("B", 2), Pair("A", 3)};
    d.OnAfterDeserialize();
    const std::vector<Pair> marked = d.List();

    d.Add("extra", 9);  // even a changed dictionary must not overwrite the marks
    d.OnBeforeSerialize();
    EXPECT_EQ(d.List(), marked);

    // The designer fixes the third key; loading again clears every mark and the flag.
    d.List()[2].key = "C";
    d.OnAfterDeserialize();
    EXPECT_FALSE(d.HasError());
    EXPECT_EQ(Codes(d), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(Entries(d), (std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 2}, {"C", 3}}));

    // Without an error, storing writes the dictionary back in its order.
    d.Remove("A");
    d.Add("D", 4);
    d.OnBeforeSerialize();
    EXPECT_EQ(d.List(), (std::vector<Pair>{Pair("B", 2), Pair("C", 3), Pair("D", 4)}));
}

TEST_F(SDictionaryTest, LoadingReplacesWhatWasThere) {
    Dict d;
    d.Add("old", 1);
    d.OnAfterDeserialize();  // empty list
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_FALSE(d.HasError());

    d.List() = {Pair("x", 7)};
    d.OnAfterDeserialize();
    EXPECT_EQ(Entries(d), (std::vector<std::pair<std::string, int>>{{"x", 7}}));
}

TEST_F(SDictionaryTest, ValueKeysAreNeverNull) {
    // 0 and the empty text are ordinary keys, not missing ones.
    SDictionary<int, int> ints;
    ints.List() = {{0, 1}};
    ints.OnAfterDeserialize();
    EXPECT_FALSE(ints.HasError());
    EXPECT_TRUE(ints.ContainsKey(0));

    Dict text;
    text.List() = {Pair("", 1)};
    text.OnAfterDeserialize();
    EXPECT_FALSE(text.HasError());
    EXPECT_TRUE(text.ContainsKey(""));
}

TEST_F(SDictionaryTest, MissingObjectKeysAreMarked) {
    const int a = 0, b = 0;
    SDictionary<const int*, std::string> d;
    d.List() = {{nullptr, "n1"}, {&a, "a"}, {nullptr, "n2"}, {&b, "b"}, {&a, "a2"}};
    d.OnAfterDeserialize();
    EXPECT_TRUE(d.HasError());
    EXPECT_EQ(d.Count(), 2u);
    EXPECT_EQ(d.At(&a), "a");
    EXPECT_EQ(d.At(&b), "b");
    std::vector<std::string> codes;
    for (const auto& p : d.List()) codes.push_back(p.errorCode);
    EXPECT_EQ(codes, (std::vector<std::string>{"Null Key", "", "Null Key", "", "Repeating Key"}));

    SDictionary<std::shared_ptr<int>, int> shared;
    shared.List() = {{nullptr, 1}, {std::make_shared<int>(5), 2}};
    shared.OnAfterDeserialize();
    EXPECT_TRUE(shared.HasError());
    EXPECT_EQ(shared.List()[0].errorCode, "Null Key");
    EXPECT_EQ(shared.Count(), 1u);
}

}  // namespace

// A handle-like key with its own null state, declaring IsNullKey beside itself.
namespace test_keys {
struct Slot {
    int id = 0;  // 0 is "no slot"
    bool operator==(const Slot&) const = default;
};
bool IsNullKey(const Slot& s) { return s.id == 0; }
}  // namespace test_keys
}  // namespace gs

template <>
struct std::hash<gs::test_keys::Slot> {
    size_t operator()(const gs::test_keys::Slot& s) const noexcept { return std::hash<int>{}(s.id); }
};

namespace gs {
namespace {

TEST_F(SDictionaryTest, KeyTypesCanDeclareTheirOwnNullState) {
    using test_keys::Slot;
    SDictionary<Slot, int> d;
    d.List() = {{Slot{0}, 1}, {Slot{3}, 2}};
    d.OnAfterDeserialize();
    EXPECT_TRUE(d.HasError());
    EXPECT_EQ(d.List()[0].errorCode, "Null Key");
    EXPECT_EQ(d.List()[1].errorCode, "");
    EXPECT_TRUE(d.ContainsKey(Slot{3}));
    EXPECT_FALSE(d.ContainsKey(Slot{0}));
}

// A value whose copy fails on demand, standing in for any failure while adding.
struct Fragile {
    bool breakOnCopy = false;
    int n = 0;
    Fragile() = default;
    Fragile(bool b, int v) : breakOnCopy(b), n(v) {}
    Fragile(const Fragile& o) : breakOnCopy(o.breakOnCopy), n(o.n) {
        if (breakOnCopy) throw std::runtime_error("copy failed");
    }
    Fragile(Fragile&&) noexcept = default;
    Fragile& operator=(const Fragile&) = default;
    Fragile& operator=(Fragile&&) noexcept = default;
};

TEST_F(SDictionaryTest, UnexpectedFailureIsLoggedAndStopsTheRebuild) {
    SDictionary<int, Fragile> d;
    auto& list = d.List();
    list.emplace_back(1, Fragile(false, 10));
    list.emplace_back(2, Fragile(true, 20));
    list.emplace_back(3, Fragile(false, 30));
    list.emplace_back(1, Fragile(false, 40));  // would be a repeat, if it were examined
    list[2].errorCode = "Null Key";            // stale mark from an earlier load
    d.OnAfterDeserialize();

    EXPECT_TRUE(d.HasError());
    ASSERT_EQ(d.Count(), 1u);
    EXPECT_EQ(d.At(1).n, 10);
    EXPECT_FALSE(d.ContainsKey(2)) << "a failed add leaves no half entry";
    // Pairs after the failure are neither examined nor added.
    EXPECT_EQ(list[2].errorCode, "Null Key");
    EXPECT_EQ(list[3].errorCode, "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("copy failed"), std::string::npos) << errors[0];
}

// A key that can be copied a set number of times more, then fails: adding
// copies the key once into the entries and once into the index, so a budget of
// one makes an add fail halfway.
struct Brittle {
    int id = 0;
    static inline int copiesLeft = 1000;
    explicit Brittle(int i) : id(i) {}
    Brittle(const Brittle& o) : id(o.id) {
        if (--copiesLeft < 0) throw std::runtime_error("key copy failed");
    }
    bool operator==(const Brittle& o) const { return id == o.id; }
};

}  // namespace
}  // namespace gs

template <>
struct std::hash<gs::Brittle> {
    size_t operator()(const gs::Brittle& b) const noexcept { return std::hash<int>{}(b.id); }
};

namespace gs {
namespace {

TEST_F(SDictionaryTest, AddThatFailsHalfwayLeavesNoTrace) {
    SDictionary<Brittle, int> d;
    const Brittle key(5);
    Brittle::copiesLeft = 1;
    EXPECT_THROW(d.Add(key, 1), std::runtime_error);
    Brittle::copiesLeft = 1000;
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_EQ(d.begin(), d.end());
    d.OnBeforeSerialize();
    EXPECT_TRUE(d.List().empty());
    d.Add(key, 2);  // and the key can still be added afterwards
    EXPECT_EQ(d.At(key), 2);
}

TEST(SDictionaryFieldsTest, StoredShapeIsAListOfPairsAndAFlag) {
    using D = SDictionary<int, float>;
    const auto fs = D::fields();
    EXPECT_STREQ(std::get<0>(fs).name, "_list");
    EXPECT_STREQ(std::get<1>(fs).name, "_error");
    const auto pf = D::Pair::fields();
    EXPECT_STREQ(std::get<0>(pf).name, "key");
    EXPECT_STREQ(std::get<1>(pf).name, "value");
    EXPECT_STREQ(std::get<2>(pf).name, "errorCode");

    const D::Pair p(4, 2.5f);
    EXPECT_EQ(p.key, 4);
    EXPECT_EQ(p.value, 2.5f);
    EXPECT_EQ(p.errorCode, "");
    EXPECT_STREQ(std::get<0>(Container<int>::fields()).name, "t");
}

}  // namespace
}  // namespace gs
