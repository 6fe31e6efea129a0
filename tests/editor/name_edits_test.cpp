#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_case.h"

namespace dockward {
namespace {

const std::string kTwenty = "ABCDEFGHIJKLMNOPQRST";

TEST(NameEditsTest, StoreUpToTwentyCharactersAsTypedWithNulBytesToTheWidth) {
  const std::vector<EditCase> cases = {
      {"Abc", 10, {}, "a\rAbc\r", Name("Abc")},
      {"twenty", 10, {}, "a\r" + kTwenty + "\r", Name(kTwenty)},
      {"twenty-five", 10, {}, "a\r" + kTwenty + "UVWXY\r", Name(kTwenty)},
      {"three blanks", 10, {}, "a\r   \r", Name("   ")},
      {"leading blank", 10, {}, "a\r Tortuga\r", Name(" Tortuga")},
      {"empty keeps the name", 10, {}, "a\r\r", {}},
      {"ship twenty-five", 10, {}, "c\r" + kTwenty + "UVWXY\r", ShipName(kTwenty)},
      {"ship Abc", 10, {}, "c\rAbc\r", ShipName("Abc")},
      {"empty keeps the ship", 10, {}, "c\r\r", {}},
      {"port 1", 1, {}, "a\rSol\r", Name("Sol")},
      {"port 400", 400, {}, "c\rLast\r", ShipName("Last")},
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

TEST(RobberEditTest, StoresUserTwoTo150OrNobody) {
  const std::string robbed_by = "[D] Last Robbed By : ";
  const std::vector<EditCase> cases = {
      {"2", 10, {}, "d\r2\r", Robber(2), "", true, {robbed_by + "Second Mate" + std::string(29, ' ')}},
      {"150", 10, {}, "d\r150\r", Robber(150)},
      {"1.6 is 2", 10, {}, "d\r1.6\r", Robber(2)},
      {"empty is nobody", 10, {}, "d\r\r", Robber(0), "", true, {robbed_by + "Nobody"}},
      {"1", 10, {}, "d\r1\r", {}, refusals::kRobber},
      {"151", 10, {}, "d\r151\r", {}, refusals::kRobber},
      {"0", 10, {}, "d\r0\r", {}, refusals::kRobber},
      {"-5", 10, {}, "d\r-5\r", {}, refusals::kRobber},
      {"one blank", 10, {}, "d\r \r", {}, refusals::kRobber},
      {"letters", 10, {}, "d\rabc\r", {}, refusals::kRobber},
      {"150.6 is 151", 10, {}, "d\r150.6\r", {}, refusals::kRobber},
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

} // namespace
} // namespace dockward
