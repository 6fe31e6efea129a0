/*
 * Checks ReadJsonLine, which turns one line of text into key and value pairs in order, or into a
 * problem text. One test compares a well-formed line member by member with a table; the other
 * feeds it lines to be refused and searches each message for a fragment. The members are compared
 * only once the problem is known to be empty.
 */
#include "dockward_ports/script_format/json_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::ports {
namespace {

using Type = LineValue::Type;

TEST(JsonLineTest, GivesTheMembersInTheirOrder) {
  const LineReading reading = ReadJsonLine(
      R"( {"port":5, "name":"A\u00e9\"", "class":-3, "x":null, "y":true, "z":1.5,)"
      R"( "big":18446744073709551615, "bigger":123456789012345678901234, "last":-0} )");
  ASSERT_EQ(reading.problem, "");
  struct Member {
    std::string key;
    Type type;
    // Stays 0 unless the type is kInteger: 18446744073709551615 is past the signed 64-bit range,
    // so only text keeps its digits.
    std::int64_t integer;
    std::string text;
  };
  const std::vector<Member> expected = {
      {"port", Type::kInteger, 5, "5"},
      {"name", Type::kString, 0, "A\xc3\xa9\""},
      {"class", Type::kInteger, -3, "-3"},
      {"x", Type::kNull, 0, ""},
      {"y", Type::kBoolean, 0, "true"},
      {"z", Type::kFraction, 0, "1.5"},
      {"big", Type::kHugeInteger, 0, "18446744073709551615"},
      {"bigger", Type::kHugeInteger, 0, "123456789012345678901234"},
      {"last", Type::kInteger, 0, "0"},
  };
  // Stops the test on a different count, since the loop indexes both lists by the same i.
  ASSERT_EQ(reading.members.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(reading.members[i].first, expected[i].key);
    EXPECT_EQ(reading.members[i].second.type, expected[i].type);
    EXPECT_EQ(reading.members[i].second.integer, expected[i].integer);
    EXPECT_EQ(reading.members[i].second.text, expected[i].text);
  }
}

TEST(JsonLineTest, SaysWhatIsWrongWithALine) {
  struct Case {
    std::string line;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"", "malformed JSON at column"},
      {"{", "malformed JSON at column 2: "},
      {R"({"port":5,})", "malformed JSON at column 11: "},
      {R"({"port":5}x)", "malformed JSON"},
      {R"({"port":5}{"port":6})", "malformed JSON"},
      {R"({'port':5})", "malformed JSON"},
      {R"({"port":05})", "malformed JSON"},
      {R"({"port":5,"port":5})", "duplicate key \"port\""},
      {R"({"port":5,"a":{"port":6}})", "key \"a\" holds an object"},
      {R"({"port":5,"a":[]})", "key \"a\" holds an array"},
      {"[]", "the line is not a JSON object"},
      {"\"port\"", "the line is not a JSON object"},
      {"5", "the line is not a JSON object"},
      {"null", "the line is not a JSON object"},
      {"{\"name\":\"\x80\"}", "UTF-8"},
      {"{\"name\":\"\xed\xa0\x80\"}", "UTF-8"},
      {"{\"name\":\"\xc0\xaf\"}", "UTF-8"},
      {"{\"na\xff\":1}", "UTF-8"},
      {R"({"name":"\udc00"})", "malformed JSON"},
      {"{\"name\":\"a\tb\"}", "malformed JSON"},
      {R"({"a":1,"b":1,"c":1,"d":1,"e":1,"f":1,"g":1,"h":1,"i":1,"j":1,"k":1,"l":1,"m":1,"n":1,)"
       R"("o":1,"p":1})",
       "more keys than the 15 of a port record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const LineReading reading = ReadJsonLine(c.line);
    EXPECT_NE(reading.problem.find(c.said), std::string::npos) << reading.problem;
    // The library's own place, always line 1 of the one line it was given, is left out.
    EXPECT_EQ(reading.problem.find("line 1"), std::string::npos) << reading.problem;
  }
}

} // namespace
} // namespace dockward::ports
