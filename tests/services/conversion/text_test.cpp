/*
 * Checks the byte string helpers against tables of input and expected result: capitals, a left
 * part, a repeated byte and padding to a width. Calls that must fail go through RaisedError, which
 * gives back the number of the error raised, so it can be compared like any other value. The tests
 * share no state and need no order.
 */
#include "services/conversion/text.h"
#include "services/error.h"
#include "support/raised_error.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dockward {
namespace {

using test::RaisedError;

TEST(UpperCase, TurnsOnlyAToZIntoCapitals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a", "A"},
      {"az", "AZ"},
      // The neighbours of a and z, digits and the bytes above 127 stay.
      {"`{1[@", "`{1[@"},
      {"\x82\xE0\xFF", "\x82\xE0\xFF"},
      {"Port q", "PORT Q"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(UpperCase(text), expected) << "text \"" << text << '"';
  }
}

TEST(LeftPart, GivesAtMostTheWholeText) {
  struct Case {
    std::string_view text;
    int n;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"", 0, ""},      {"", 1, ""},       {"abc", 0, ""},
      {"abc", 2, "ab"}, {"abc", 3, "abc"}, {"abc", 1000, "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeftPart(c.text, c.n), c.expected) << "text \"" << c.text << "\", n " << c.n;
  }
  // A count past the end is no error, as the 1000 above shows, but a negative one raises instead
  // of counting as 0.
  EXPECT_EQ(RaisedError([] { LeftPart("abc", -1); }), errors::kIllegalFunctionCall);
}

TEST(LeftPart, TheCommandKeyOfAnEmptyLineIsEmpty) {
  EXPECT_EQ(UpperCase(LeftPart("", 1)), "");
  EXPECT_EQ(UpperCase(LeftPart("e 12", 1)), "E");
}

TEST(RepeatChar, GivesNBytesOfTheCode) {
  EXPECT_EQ(RepeatChar(0, 0), "");
  // The expected text is built from a count because a literal of zero bytes would be compared as
  // an empty string.
  EXPECT_EQ(RepeatChar(3, 0), std::string(3, '\0'));
  EXPECT_EQ(RepeatChar(2, 255), "\xFF\xFF");
  EXPECT_EQ(RaisedError([] { RepeatChar(-1, 0); }), errors::kIllegalFunctionCall);
  // The code must fit one byte: 255 is accepted above, while 256 and -1 raise instead of wrapping
  // round.
  EXPECT_EQ(RaisedError([] { RepeatChar(1, 256); }), errors::kIllegalFunctionCall);
  EXPECT_EQ(RaisedError([] { RepeatChar(1, -1); }), errors::kIllegalFunctionCall);
}

TEST(FitToWidth, CutsOrFillsWithBlanks) {
  struct Case {
    std::string_view text;
    std::size_t width;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"abc", 5, "abc  "}, {"abcdef", 3, "abc"}, {"abc", 3, "abc"}, {"", 2, "  "}, {"ab", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitToWidth(c.text, c.width), c.expected)
        << "text \"" << c.text << "\", width " << c.width;
  }
}

} // namespace
} // namespace dockward
