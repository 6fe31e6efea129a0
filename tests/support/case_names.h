#pragma once

// Names for the cases of parameterized tests, so that a test's name reads like its case and
// stays short: CTest lists each case by that name alone.

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::test {

// The letters and digits of text, each word begun in upper case: "arrows CSI" gives
// "ArrowsCSI", "<Left><Ins>a" gives "LeftInsA".
std::string NameFromWords(std::string_view text);

// A command line's arguments as a name: "NoArguments", or "Arguments" and each argument with
// its minus signs and points spelt out ("-3" gives "ArgumentsMinus3").
std::string NameFromArguments(const std::vector<std::string>& arguments);

// For INSTANTIATE_TEST_SUITE_P: the words of the case's printout, or the case's number where
// the printout holds no letter or digit.
struct NameFromPrintout {
  template <class Param> std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    const std::string name = NameFromWords(::testing::PrintToString(info.param));
    return name.empty() ? "Case" + std::to_string(info.index) : name;
  }
};

} // namespace dockward::test
