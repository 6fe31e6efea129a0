#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_case.h"
#include "editor/editor_run.h"

namespace dockward {
namespace {

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

TEST(FieldEditsTest, EveryEditWritesExactlyItsFieldsAndTheNextScreenShowsThem) {
  const std::string line_15_before = "[1] Fuel Ore : 10 % [2] Organics : 25 % [3] Equipment : 5 %";
  const std::vector<EditCase> cases = {
      {"A", 10, {}, "a\rNew Harbor\r", Name("New Harbor"), "", true,
       {"[A] PortName : New Harbor" + Blanks(10)}},
      {"C", 10, {}, "c\rSea Wolf\r", ShipName("Sea Wolf"), "", true,
       {"[C] Last Ship to Port : Sea Wolf" + Blanks(12)}},
      {"D", 10, {}, "d\r12\r", Robber(12), "", true,
       {"[D] Last Robbed By : Anne Bonny" + Blanks(30)}},
      {"B", 10, {}, "b\r1\r", And(StoredClass(1), PriceChanges(-10, -25, 5)), "", true,
       {"[B] Class : 1 ", line_15_before}},
      {"E", 10, {}, "e\r900\r", OnHand(0, 900), "", true, {"[E] Ore On Hand : 900 "}},
      {"F", 10, {}, "f\r1500\r", OnHand(1, 1500), "", true, {"[F] Org On Hand : 1500 "}},
      {"G", 10, {}, "g\r3000\r", OnHand(2, 3000), "", true, {"[G] Equ On Hand : 3000 "}},
      {"H", 10, {}, "h\r70\r", Production(0, 70), "", true, {"[H] Ore Production/Day : 70 "}},
      {"I", 10, {}, "i\r60\r", Production(1, 60), "", true, {"[I] Org Production/Day : 60 "}},
      {"J", 10, {}, "j\r3270\r", Production(2, 3270), "", true,
       {"[J] Equ Production/Day : 3270 "}},
      {"1", 10, {}, "1\r50\r", PriceChange(0, 50), "", true,
       {"[B] Class : 4 ", "[1] Fuel Ore : 50 % [2] Organics : 25 % [3] Equipment : 5 %"}},
      {"2", 10, {}, "2\r40\r", PriceChange(1, 40), "", true,
       {"[B] Class : 4 ", "[1] Fuel Ore : 10 % [2] Organics : 40 % [3] Equipment : 5 %"}},
      {"3", 10, {}, "3\r30\r", PriceChange(2, -30), "", true,
       {"[B] Class : 4 ", "[1] Fuel Ore : 10 % [2] Organics : 25 % [3] Equipment : 30 %"}},
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

// A typing slip that no 16-bit integer holds is refused by the edit itself, and the run goes on.
TEST(FieldEditsTest, ANumberThatNoIntegerHoldsIsRefusedWithTheEditsOwnMessage) {
  struct Edit {
    std::string key;
    std::string_view refusal;
  };
  const std::vector<Edit> edits = {
      {"d", refusals::kRobber},     {"b", refusals::kClass},      {"e", refusals::kOnHand},
      {"f", refusals::kOnHand},     {"g", refusals::kOnHand},     {"h", refusals::kProduction},
      {"i", refusals::kProduction}, {"j", refusals::kProduction}, {"1", refusals::kPercentage},
      {"2", refusals::kPercentage}, {"3", refusals::kPercentage},
  };
  for (const Edit& edit : edits) {
    for (const std::string answer : {"40000", "-40000", "1E400", "12.5%", "70000!"}) {
      ExpectEdit({edit.key + " " + answer, 10, {}, edit.key + "\r" + answer + "\r", {},
                  edit.refusal});
    }
  }
}

TEST(FieldEditsTest, ADamagedRobberNumberShowsNobodyAndCanBeMended) {
  for (const std::int16_t robber : {-1, 300, 151, 200, -32768}) {
    SCOPED_TRACE(robber);
    ExpectEdit({"mend", 10, Robber(robber), "d\r12\r", Robber(12), "", true,
                {"[D] Last Robbed By : Anne Bonny" + Blanks(30)}});
    testing::DataFileBuilder file;
    testing::PortFields fields = BaseRecord();
    fields.robber = robber;
    file.SetPort(10, fields);
    const EditorRun run = RunEditor(file, 10, "q\r");
    EXPECT_EQ(LastLineStartingWith(run.output, "[D] "), "[D] Last Robbed By : Nobody");
  }
}

} // namespace
} // namespace dockward
