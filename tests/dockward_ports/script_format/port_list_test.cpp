/*
 * Checks that ParsePortList turns text such as 1-3,17 into rising port numbers without duplicates,
 * and throws RunError 64 for text it doesn't take.
 */
#include "dockward_ports/script_format/port_list.h"
#include "services/error.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::ports {
namespace {

TEST(PortListTest, NamesPortsInPortOrderOnce) {
  struct Case {
    std::string text;
    std::vector<std::int16_t> ports;
  };
  const std::vector<Case> cases = {
      {"1", {1}},
      {"400", {400}},
      {"0017", {17}},
      {"3-5", {3, 4, 5}},
      {"7-7", {7}},
      {"1-3,17,200-202", {1, 2, 3, 17, 200, 201, 202}},
      {"9,2,9,1-2", {1, 2, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsePortList(c.text), c.ports);
  }
  // The full list is checked by its size and ends rather than written out.
  EXPECT_EQ(ParsePortList("all").size(), 400U);
  EXPECT_EQ(ParsePortList("all").front(), 1);
  EXPECT_EQ(ParsePortList("all").back(), 400);
}

TEST(PortListTest, RefusesAnythingElseWith64) {
  // 65541 is 65536 + 5, so a number cut to 16 bits before its range check would pass as port 5.
  for (const std::string text :
       {"",    "0",     "401", "-1", "5-", "-",   "5-3", "1,,2",   "1,",    ",1",   "1-2-3",
        "ALL", "all,5", "+5",  " 5", "5 ", "5.0", "1e2", "00400x", "10000", "65541"}) {
    SCOPED_TRACE(text);
    try {
      ParsePortList(text);
      // Reached only when nothing was thrown; it records the failure and the loop goes on to the
      // next text.
      ADD_FAILURE() << "accepted";
    } catch (const RunError& error) {
      EXPECT_EQ(error.Number(), 64);
    }
  }
}

} // namespace
} // namespace dockward::ports
