/*
 * Checks the edits of the port name, the last ship and the last robber, mainly what an empty,
 * blank or overlong answer does. Each case goes through ExpectEdit, so the bytes around the edited
 * field are compared as well.
 */
#include "editor/edit_case.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward {
namespace {

const std::string kTwenty = "ABCDEFGHIJKLMNOPQRST";

TEST(NameEditsTest, StoreUpToTwentyCharactersAsTypedWithNulBytesToTheWidth) {
  // From 25 letters the first twenty are kept. Blanks are ordinary characters, at the start or
  // alone, while an empty answer writes nothing and shows no refusal. Ports 1 and 400 show that
  // names can be edited there too.
  const std::vector<EditCase> cases = {
      EditCase("Abc", "a\rAbc\r").Writes(Name("Abc")),
      EditCase("twenty", "a\r" + kTwenty + "\r").Writes(Name(kTwenty)),
      EditCase("twenty-five", "a\r" + kTwenty + "UVWXY\r").Writes(Name(kTwenty)),
      EditCase("three blanks", "a\r   \r").Writes(Name("   ")),
      EditCase("leading blank", "a\r Tortuga\r").Writes(Name(" Tortuga")),
      EditCase("empty keeps the name", "a\r\r"),
      EditCase("ship twenty-five", "c\r" + kTwenty + "UVWXY\r").Writes(ShipName(kTwenty)),
      EditCase("ship Abc", "c\rAbc\r").Writes(ShipName("Abc")),
      EditCase("empty keeps the ship", "c\r\r"),
      EditCase("port 1", "a\rSol\r").OnPort(1).Writes(Name("Sol")),
      EditCase("port 400", "c\rLast\r").OnPort(400).Writes(ShipName("Last")),
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

TEST(RobberEditTest, StoresUserTwoTo150OrNobody) {
  const std::string robbed_by = "[D] Last Robbed By : ";
  // An empty answer stores 0 for nobody, but a typed 0 or a single blank is refused. Rounding
  // comes before the range check: 1.6 becomes 2 and passes, 150.6 becomes 151 and fails.
  const std::vector<EditCase> cases = {
      EditCase("2", "d\r2\r")
          .Writes(Robber(2))
          .Shows({robbed_by + "Second Mate" + std::string(29, ' ')}),
      EditCase("150", "d\r150\r").Writes(Robber(150)),
      EditCase("1.6 is 2", "d\r1.6\r").Writes(Robber(2)),
      EditCase("empty is nobody", "d\r\r").Writes(Robber(0)).Shows({robbed_by + "Nobody"}),
      EditCase("1", "d\r1\r").Rejects(refusals::kRobber),
      EditCase("151", "d\r151\r").Rejects(refusals::kRobber),
      EditCase("0", "d\r0\r").Rejects(refusals::kRobber),
      EditCase("-5", "d\r-5\r").Rejects(refusals::kRobber),
      EditCase("one blank", "d\r \r").Rejects(refusals::kRobber),
      EditCase("letters", "d\rabc\r").Rejects(refusals::kRobber),
      EditCase("150.6 is 151", "d\r150.6\r").Rejects(refusals::kRobber),
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

} // namespace
} // namespace dockward
