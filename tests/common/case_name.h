#pragma once
// Names the cases of a parameterised suite after the `name` member of their case
// struct, so that a listing or a failure reads
// "StaticMath/StaticMathRemapClampedTest.Result/DescendingBelowGivesTo2" instead of
// "/9" and a byte dump. gtest itself stops the run when a name repeats within a
// suite or holds anything but letters, digits and underscores, so a badly named row
// fails at start-up instead of hiding behind its neighbour.
//
//     INSTANTIATE_TEST_SUITE_P(StaticMath, StaticMathRemapClampedTest, Values(...), gstest::CaseName{});
//
// gtest also prints the parameter itself beside the name, in the listing and in
// every failure, and a struct without a printer prints as raw bytes. So each case
// struct comes with one, usually just the name:
//
//     void PrintTo(const RemapCase& c, std::ostream* os) { *os << c.name; }
//
// That printer cannot live here: gtest finds it by argument-dependent lookup in the
// case struct's own namespace, and a shared base class would cost the tables their
// plain aggregate initialisers.
#include <gtest/gtest.h>

#include <string>

namespace gstest {

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace gstest
