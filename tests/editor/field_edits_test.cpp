/*
 * Checks the edits side by side: which fields change, in what order and at which positions the
 * writes go out, and what the next screen shows. ExpectEdit covers the contents of the file, while
 * tests of write order, short files and unedited screens call RunEditor themselves. The later
 * tests use bad input: a file that ends before the record's fields, numbers too large for the
 * field, and a robber number out of range.
 */
#include "datafile_builder/data_file_layout.h"
#include "editor/edit_case.h"
#include "editor/editor_run.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace dockward {
namespace {

// Names are shown padded to their full width: 20 for port and ship, 40 for a user, so "Anne Bonny"
// with 10 characters needs 30 blanks.
std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

TEST(FieldEditsTest, EveryEditWritesExactlyItsFieldsAndTheNextScreenShowsThem) {
  // Several answers sit on a limit: 3000 is ten times the equipment production of 300, 60 is a
  // tenth of the 600 organics on hand, and 3270 is the highest production. Price changes are typed
  // and shown without a sign, and the old sign is kept: 30 typed over -5 stores -30, so the class
  // stays 4.
  const std::vector<EditCase> cases = {
      EditCase("A", "a\rNew Harbor\r")
          .Writes(Name("New Harbor"))
          .Shows({"[A] PortName : New Harbor" + Blanks(10)}),
      EditCase("C", "c\rSea Wolf\r")
          .Writes(ShipName("Sea Wolf"))
          .Shows({"[C] Last Ship to Port : Sea Wolf" + Blanks(12)}),
      EditCase("D", "d\r12\r")
          .Writes(Robber(12))
          .Shows({"[D] Last Robbed By : Anne Bonny" + Blanks(30)}),
      EditCase("B", "b\r1\r")
          .Writes(And(StoredClass(1), PriceChanges(-10, -25, 5)))
          .Shows({"[B] Class : 1 ", "[1] Fuel Ore : 10 % [2] Organics : 25 % [3] Equipment : 5 %"}),
      EditCase("E", "e\r900\r").Writes(OnHand(0, 900)).Shows({"[E] Ore On Hand : 900 "}),
      EditCase("F", "f\r1500\r").Writes(OnHand(1, 1500)).Shows({"[F] Org On Hand : 1500 "}),
      EditCase("G", "g\r3000\r").Writes(OnHand(2, 3000)).Shows({"[G] Equ On Hand : 3000 "}),
      EditCase("H", "h\r70\r").Writes(Production(0, 70)).Shows({"[H] Ore Production/Day : 70 "}),
      EditCase("I", "i\r60\r").Writes(Production(1, 60)).Shows({"[I] Org Production/Day : 60 "}),
      EditCase("J", "j\r3270\r")
          .Writes(Production(2, 3270))
          .Shows({"[J] Equ Production/Day : 3270 "}),
      EditCase("1", "1\r50\r")
          .Writes(PriceChange(0, 50))
          .Shows({"[B] Class : 4 ", "[1] Fuel Ore : 50 % [2] Organics : 25 % [3] Equipment : 5 %"}),
      EditCase("2", "2\r40\r")
          .Writes(PriceChange(1, 40))
          .Shows({"[B] Class : 4 ", "[1] Fuel Ore : 10 % [2] Organics : 40 % [3] Equipment : 5 %"}),
      EditCase("3", "3\r30\r")
          .Writes(PriceChange(2, -30))
          .Shows(
              {"[B] Class : 4 ", "[1] Fuel Ore : 10 % [2] Organics : 25 % [3] Equipment : 30 %"}),
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

TEST(FieldEditsTest, EachEditWritesItsFieldsOneAtATimeInTheirOrder) {
  struct Case {
    std::string typed;
    std::vector<std::pair<std::size_t, std::size_t>> offsets_and_widths;
  };
  // Offsets count from the start of the port record. A name takes two writes, one byte and then
  // the 20 characters. The class edit writes the class and then all three price changes, even when
  // class 4 is chosen again and no value changes. An empty robber answer still writes its field.
  const std::vector<Case> cases = {
      {"a\rNew Harbor\r", {{0, 1}, {1, 20}}},
      {"c\rSea Wolf\r", {{42, 1}, {43, 20}}},
      {"d\r12\r", {{117, 2}}},
      {"d\r\r", {{117, 2}}},
      {"b\r4\r", {{84, 2}, {100, 2}, {102, 2}, {104, 2}}},
      {"e\r900\r", {{88, 2}}},
      {"f\r900\r", {{90, 2}}},
      {"g\r900\r", {{92, 2}}},
      {"h\r70\r", {{94, 2}}},
      {"i\r70\r", {{96, 2}}},
      {"j\r70\r", {{98, 2}}},
      {"1\r50\r", {{100, 2}}},
      {"2\r50\r", {{102, 2}}},
      {"3\r50\r", {{104, 2}}},
  };
  // One builder serves all the cases, because RunEditor writes it to a new temporary file each
  // time and changes only that file.
  test::DataFileBuilder file;
  file.SetPort(10, BaseRecord());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<FieldWrite> expected;
    for (const auto& [offset, width] : c.offsets_and_widths) {
      // PortBase gives a 1-based position, as the recorded writes do, so the offset can be added
      // directly.
      expected.push_back({test::layout::PortBase(10) + offset, width});
    }
    EXPECT_EQ(RunEditor(file, 10, c.typed + "q\r").writes, expected);
  }
}

TEST(FieldEditsTest, AFieldWrittenBeyondTheEndOfAShortFileEndsTheFileThere) {
  test::DataFileBuilder file;
  // The 1000 bytes stop short of the production field of port 5, so the write has to extend the
  // file.
  file.SetSize(1000);
  const EditorRun run = RunEditor(file, 5, "h\r50\rq\r");
  const std::size_t production = test::layout::PortBase(5) + 94;
  // The field's two bytes are at 1-based positions production and production + 1, so the second is
  // the last byte of the file. The assertion comes first because the reads below rely on that
  // length.
  ASSERT_EQ(run.after.size(), production + 1);
  EXPECT_EQ(test::Int16At(run.after, production), 50);
  EXPECT_EQ(test::Bytes(run.after.begin(), run.after.begin() + 1000), run.before);
  EXPECT_EQ(LastLineStartingWith(run.output, "[H] "), "[H] Ore Production/Day : 50 ");
  // The price changes lie beyond the new end and count as zero; zeros pass for positive, and three
  // positive signs make class 7.
  EXPECT_EQ(LastLineStartingWith(run.output, "[B] "), "[B] Class : 7 ");
}

// A typing slip that no 16-bit integer holds is refused by the edit itself, and the run goes on.
TEST(FieldEditsTest, ANumberThatNoIntegerHoldsIsRefusedWithTheEditsOwnMessage) {
  struct Edit {
    std::string key;
    std::string_view refusal;
  };
  // The two name edits are left out, as they take any text.
  const std::vector<Edit> edits = {
      {"d", refusals::kRobber},     {"b", refusals::kClass},      {"e", refusals::kOnHand},
      {"f", refusals::kOnHand},     {"g", refusals::kOnHand},     {"h", refusals::kProduction},
      {"i", refusals::kProduction}, {"j", refusals::kProduction}, {"1", refusals::kPercentage},
      {"2", refusals::kPercentage}, {"3", refusals::kPercentage},
  };
  for (const Edit& edit : edits) {
    // 40000 and -40000 lie outside -32768 to 32767, and 1E400 is beyond even a double. "12.5%"
    // would pass as user 12 or as 12 percent if its last character were dropped, so its refusal
    // shows that the whole answer counts.
    for (const std::string answer : {"40000", "-40000", "1E400", "12.5%", "70000!"}) {
      ExpectEdit(
          EditCase(edit.key + " " + answer, edit.key + "\r" + answer + "\r").Rejects(edit.refusal));
    }
  }
}

TEST(FieldEditsTest, ADamagedRobberNumberShowsNobodyAndCanBeMended) {
  // These lie outside 2 to 150, with 151 just past the end. The screen must still load with them,
  // or the edit could not be reached to correct the number.
  for (const std::int16_t robber : std::vector<std::int16_t>{-1, 300, 151, 200, -32768}) {
    SCOPED_TRACE(robber);
    ExpectEdit(EditCase("mend", "d\r12\r")
                   .From(Robber(robber))
                   .Writes(Robber(12))
                   .Shows({"[D] Last Robbed By : Anne Bonny" + Blanks(30)}));
    test::DataFileBuilder file;
    test::PortFields fields = BaseRecord();
    fields.robber = robber;
    file.SetPort(10, fields);
    // A separate run without an edit is needed, because ExpectEdit reads only the last screen,
    // where the robber is already 12.
    const EditorRun run = RunEditor(file, 10, "q\r");
    EXPECT_EQ(LastLineStartingWith(run.output, "[D] "), "[D] Last Robbed By : Nobody");
  }
}

} // namespace
} // namespace dockward
