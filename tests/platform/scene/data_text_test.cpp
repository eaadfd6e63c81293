// Data text that is not JSON we can use is a DataError naming the file, never
// another exception or a crash (cases found by fuzzing the scene loader).
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "common/case_name.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/scene_loader.h"

namespace {

struct BadText {
    const char* name;
    std::string text;
    const char* mustSay;
};
void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }

class DataTextBad : public ::testing::TestWithParam<BadText> {};

TEST_P(DataTextBad, IsADataErrorNamingTheFile) {
    try {
        eng::parseDataText("scenes/x.json", GetParam().text);
        FAIL() << "accepted";
    } catch (const eng::DataError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("scenes/x.json: ", 0), 0u) << m;
        EXPECT_NE(m.find(GetParam().mustSay), std::string::npos) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataTextBad,
                         ::testing::Values(BadText{"Broken", "{\"entities\": [", "not valid JSON"},
                                           BadText{"TooDeep", std::string(5000, '['), "nested deeper"}),
                         gstest::CaseName{});

// The parser itself refuses a number too large for a double; the text is kept
// so that the reader of the value reports it, here the scene itself.
TEST(DataText, ANumberPastADoubleIsReportedByWhatReadsIt) {
    try {
        eng::validateSceneText("scenes/x.json", "1111111111E111111");
        FAIL() << "accepted";
    } catch (const eng::DataError& e) {
        EXPECT_STREQ(e.what(), "scenes/x.json: the number 1111111111E111111 is too large");
    }
}

TEST(DataText, DeepButReasonableNestingAndBracketsInStringsParse) {
    EXPECT_NO_THROW(eng::parseDataText("a.json", std::string(100, '[') + std::string(100, ']')));
    EXPECT_NO_THROW(eng::parseDataText("a.json", "{\"name\": \"" + std::string(500, '[') + "\\\"\"}"));
}

}  // namespace
