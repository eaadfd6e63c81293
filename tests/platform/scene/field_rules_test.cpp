// Rules declared with a field (fields.h) as the loader applies them: each
// bound at its edge, the one extra value a rule may allow, bounds over vectors,
// lists and ranges, ranges in order, lists that must not be empty, and the
// numbers every float field refuses whatever its rule (past 32 bits, past a
// double). Each error names the field and says what the rule is.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/case_name.h"
#include "platform/base/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/field_io.h"
#include "platform/scene/fields.h"

namespace {

struct Span {
    int min = 0;
    int max = 0;
    static constexpr auto fields() { return std::tuple{eng::field("min", &Span::min), eng::field("max", &Span::max)}; }
};

struct Ruled {
    float angle = 60;
    int count = 1;
    eng::Vec3 size{1, 1, 1};
    int cost = 0;
    float share = 0.5f;
    std::vector<float> steps;
    Span span;
    std::vector<int> rows{1};
    float free = 0;
    eng::Color tint{1, 1, 1, 1};

    static constexpr auto fields() {
        return std::tuple{eng::field("angle", &Ruled::angle).above(0).below(180),
                          eng::field("count", &Ruled::count).min(1),
                          eng::field("size", &Ruled::size).min(0),
                          eng::field("cost", &Ruled::cost).min(0).orExactly(-1),
                          eng::field("share", &Ruled::share).range(0, 1),
                          eng::field("steps", &Ruled::steps).min(0),
                          eng::field("span", &Ruled::span).min(0).ordered(),
                          eng::field("rows", &Ruled::rows).nonEmpty(),
                          eng::field("free", &Ruled::free),
                          eng::field("tint", &Ruled::tint)};
    }
};

struct RuleCase {
    const char* name;
    std::string fields;  // the record's JSON as a designer writes it
    const char* error;   // "" when the record loads; else what the one-line error says after the field
    const char* field = "";
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

std::string readError(const std::string& text) {
    eng::LoadContext ctx;
    ctx.file = "design/ruled.json";
    Ruled r;
    try {
        eng::readFields(eng::parseDataText(ctx.file, text), r, ctx);
    } catch (const eng::DataError& e) {
        return e.what();
    }
    return "";
}

class FieldRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FieldRules, HoldForWhatTheDataWrites) {
    const RuleCase& c = GetParam();
    const std::string error = readError(c.fields);
    if (*c.error == '\0') {
        EXPECT_EQ(error, "");
        return;
    }
    EXPECT_EQ(error, std::string("design/ruled.json: field \"") + c.field + "\": " + c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRules,
    ::testing::Values(
        // Edges that hold, and defaults that are never checked against anything.
        RuleCase{"EdgesHold", R"({"angle": 179.5, "count": 1, "size": [0, 0, 0], "share": 1, "span": {"min": 2, "max": 2}})", ""},
        RuleCase{"TheExtraValueHolds", R"({"cost": -1})", ""},
        RuleCase{"EmptyListOfBoundedNumbersHolds", R"({"steps": []})", ""},
        RuleCase{"AnUnruledFieldTakesAnyFiniteFloat", R"({"free": -3.4e38})", ""},
        RuleCase{"OpenLowEdge", R"({"angle": 0})", "must be more than 0 and less than 180, found 0", "angle"},
        RuleCase{"OpenHighEdge", R"({"angle": 180})", "must be more than 0 and less than 180, found 180", "angle"},
        RuleCase{"ClosedLowEdge", R"({"count": 0})", "must be 1 or more, found 0", "count"},
        RuleCase{"ValueBesideTheExtraOne", R"({"cost": -2})", "must be 0 or more, or -1, found -2", "cost"},
        RuleCase{"AboveARange", R"({"share": 1.5})", "must be 0..1, found 1.5", "share"},
        RuleCase{"OneComponentOfAVector", R"({"size": [1, -0.5, 1]})",
                 "every number in it must be 0 or more, found -0.5", "size"},
        RuleCase{"OneElementOfAList", R"({"steps": [1, 2, -1]})", "every number in it must be 0 or more, found -1",
                 "steps"},
        RuleCase{"OneEndOfARange", R"({"span": {"min": -1, "max": 3}})",
                 "every number in it must be 0 or more, found -1", "span"},
        RuleCase{"RangeOutOfOrder", R"({"span": {"min": 5, "max": 3}})",
                 "min must not be more than max, found min 5 and max 3", "span"},
        RuleCase{"EmptyList", R"({"rows": []})", "needs at least one entry", "rows"},
        RuleCase{"FloatPast32Bits", R"({"free": 1e39})",
                 "the number 1e+39 does not fit a 32-bit float (at most 3.4e+38 either way)", "free"},
        RuleCase{"VectorComponentPast32Bits", R"({"size": [0, -1e39, 0]})",
                 "the number -1e+39 does not fit a 32-bit float (at most 3.4e+38 either way)", "size"},
        RuleCase{"FloatPastADouble", R"({"free": 1e400})", "the number 1e400 is too large", "free"},
        RuleCase{"WholeNumberPastADouble", R"({"count": -2E999})", "the number -2E999 is too large", "count"},
        RuleCase{"VectorComponentPastADouble", R"({"size": [0, 1e400, 0]})", "the number 1e400 is too large",
                 "size"},
        // The number is found outside strings: a string that looks like one stays text.
        RuleCase{"PastADoubleBesideTextThatLooksLikeIt", R"({"rows": ["9e999"], "free": 9e999})",
                 "expected a whole number, found a string", "rows[0]"},
        RuleCase{"ColourComponentAboveOne", R"({"tint": [1, 0.5, 1.2]})", "a colour's components are 0..1, found 1.2",
                 "tint"},
        RuleCase{"ColourComponentBelowZero", R"({"tint": [1, 0.5, 1, -0.1]})",
                 "a colour's components are 0..1, found -0.1", "tint"}),
    gstest::CaseName{});

// Leaving a list out leaves it empty, and that is what its rule is about.
TEST(FieldRulesLeftOut, AListThatMustNotBeEmptyIsCheckedWhenLeftOut) {
    struct Required {
        std::vector<int> rows;
        int other = 0;
        static constexpr auto fields() {
            return std::tuple{eng::field("rows", &Required::rows).nonEmpty(), eng::field("other", &Required::other)};
        }
    };
    eng::LoadContext ctx;
    ctx.file = "design/required.json";
    Required r;
    try {
        eng::readFields(eng::json::parse(R"({"other": 3})"), r, ctx);
        FAIL() << "loaded without its list";
    } catch (const eng::DataError& e) {
        EXPECT_STREQ(e.what(), "design/required.json: field \"rows\": needs at least one entry");
    }
}

// What the dump and docs/DATA.md see: every field with the words of its rule.
TEST(FieldRulesDescribed, EveryFieldIsListedWithItsRuleAndNestedRecordsUnderIt) {
    std::vector<eng::FieldDoc> docs;
    eng::describeFields<Ruled>(docs);
    ASSERT_EQ(docs.size(), 12u);  // ten fields, and span's min and max
    EXPECT_EQ(docs[0].path, "angle");
    EXPECT_EQ(docs[0].rule, (std::vector<std::string>{"more than 0 and less than 180"}));
    EXPECT_EQ(docs[3].rule, (std::vector<std::string>{"0 or more, or -1"}));
    EXPECT_EQ(docs[6].path, "span");
    EXPECT_EQ(docs[6].rule, (std::vector<std::string>{"0 or more", "min <= max"}));
    EXPECT_EQ(docs[7].path, "span.min");
    EXPECT_EQ(docs[9].path, "rows");
    EXPECT_EQ(docs[9].rule, (std::vector<std::string>{"at least one"}));
    EXPECT_TRUE(docs[10].rule.empty());
}

}  // namespace
