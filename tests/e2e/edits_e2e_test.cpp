// The field edits through the real program: the question's colours, an accepted answer that
// changes exactly its field's bytes in the data file and shows on the next screen, and a
// refused one that changes nothing and says why in light red.

#include "e2e/dockward_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace dockward::test {
namespace {

// The light red of a refusal, checked on each character of the message.
constexpr int kRefusalColour = 12;

// The stored class, 3, differs from the class the three signs give, so an edit that rewrote the
// class unasked would show up as a changed byte. Each stock lies within ten times its production:
// 100 of 500, 200 of 600 and 300 of 700.
PortFields BasePort() {
  PortFields port;
  port.name = "Alpha Base";
  port.last_ship = "Star Runner";
  port.stored_class = 3;
  port.on_hand = {100, 200, 300};
  port.production = {50, 60, 70};
  // All three positive: class 7.
  port.price_change = {5, 7, 9};
  return port;
}

// User 7 must exist because the robber edit answers 7 and expects that user's name on the next
// screen.
DataFileBuilder FileWith(int port, const PortFields& fields) {
  return DataFileBuilder().SetPort(port, fields).SetUser(7, {"Blackbeard"});
}

using EditsE2eTest = DockwardTest;

// The question is examined while its answer is still open: Enter follows the command but not the
// digits, so the program has not yet acted on them.
TEST_F(EditsE2eTest, AQuestionIsLightGreenWithABlueMarkAndALightCyanAnswer) {
  WriteDataFile(FileWith(kPort, BasePort()));
  StartAtPrompt();
  TypeLine("e");
  TypeKeys("12", 2);

  // The command was echoed in yellow behind the prompt.
  EXPECT_TRUE(RowShows(screen_, 17, CommandPromptPieces() + Pieces{{"e", 14}}));
  EXPECT_TRUE(
      RowInColour(screen_, 18, "How much Fuel Ore should this port have available to trade?", 10));
  EXPECT_TRUE(RowInColour(screen_, 19,
                          "(Note: must be no more than ten times the production per day)", 10));
  EXPECT_TRUE(RowShows(screen_, 20, {{" > ", 1}, {"12", 11}}));
  // The mark fills columns 1 to 3 and the digits columns 4 and 5, which leaves the cursor in
  // column 6.
  EXPECT_EQ(screen_.Cursor(), (ScreenPosition{20, 6}));
}

// ---------------------------------------------------------------------------------------------
// Accepted answers.

struct AcceptedEdit {
  // Becomes part of the test's name, so it must be unique in the suite and hold nothing but
  // letters, digits and underscores.
  const char* name;
  std::string command;
  std::string answer;
  // Makes in the fields the change that the program should make in the file, including what
  // follows from it, such as new price signs.
  std::function<void(PortFields&)> change;
  // The row of the next screen that shows the new value, as it reads.
  std::string shown_row;
};

// GoogleTest finds this by its argument's type and prints the name in place of the raw bytes of
// the parameter.
void PrintTo(const AcceptedEdit& edit, std::ostream* os) {
  *os << edit.name;
}

class AcceptedEditE2eTest : public DockwardTest,
                            public ::testing::WithParamInterface<AcceptedEdit> {};

// The expected file is built from the changed fields and compared whole, so a byte written outside
// the edited field fails the test just as a missing write does.
TEST_P(AcceptedEditE2eTest, ChangesItsFieldAloneAndShowsIt) {
  const AcceptedEdit& edit = GetParam();
  WriteDataFile(FileWith(kPort, BasePort()));
  const Bytes before = DataFileBytes();
  PortFields changed = BasePort();
  edit.change(changed);
  const Bytes expected = FileWith(kPort, changed).Build();
  // If the change left the file as it was, the later comparison would pass even when the program
  // wrote nothing.
  ASSERT_NE(DiffRanges(before, expected), std::vector<std::size_t>{});

  StartAtPrompt();
  TypeLine(edit.command);
  TypeLine(edit.answer);

  // TypeLine returns once the program awaits its next key, so the write must have reached the file
  // while the program still runs, not just at its exit.
  EXPECT_EQ(DiffRanges(expected, DataFileBytes()), std::vector<std::size_t>{});
  // Nothing confirms the edit: the next screen follows the answer at once.
  const int answer_row = LastRowStartingWith(screen_, " > " + edit.answer);
  ASSERT_GT(answer_row, 0) << screen_.TrimmedScreenText();
  EXPECT_TRUE(RowIsBlank(screen_, answer_row + 1));
  // The label ends at the first colon: the row of the price changes gives "[1] Fuel Ore :". The
  // first screen carries the same label, so the row found must lie below the answer.
  const std::string label = edit.shown_row.substr(0, edit.shown_row.find(':') + 1);
  const int shown = LastRowStartingWith(screen_, label);
  ASSERT_GT(shown, answer_row) << screen_.TrimmedScreenText();
  EXPECT_EQ(TrimRight(screen_.RowText(shown)), edit.shown_row);

  screen_.Type("q\r");
  EXPECT_EQ(screen_.WaitForExit(), 0);
}

// The numeric answers sit on their limits: 500 is ten times the production of 50, 20 is a tenth of
// the stock of 200, and 100 is the highest percentage.
INSTANTIATE_TEST_SUITE_P(
    Families, AcceptedEditE2eTest,
    ::testing::Values(AcceptedEdit{"PortName", "a", "Nova",
                                   [](PortFields& port) {
                                     // 4 is the length of the text; NUL bytes come after it.
                                     port.name = {"Nova", 4, '\0'};
                                   },
                                   "[A] PortName : Nova"},
                      AcceptedEdit{"LastShipName", "c", "Sea Wolf",
                                   [](PortFields& port) {
                                     port.last_ship = {"Sea Wolf", 8, '\0'};
                                   },
                                   "[C] Last Ship to Port : Sea Wolf"},
                      AcceptedEdit{"LastRobber", "d", "7",
                                   [](PortFields& port) { port.robber = 7; },
                                   "[D] Last Robbed By : Blackbeard"},
                      AcceptedEdit{"ClassWithTheSignsOfItsPattern", "b", "8",
                                   [](PortFields& port) {
                                     port.stored_class = 8;
                                     // Class 8 turns all three signs negative and keeps the
                                     // amounts 5, 7 and 9.
                                     port.price_change = {-5, -7, -9};
                                   },
                                   "[B] Class : 8"},
                      AcceptedEdit{"OnHandAtTenTimesTheProduction", "E", "500",
                                   [](PortFields& port) { port.on_hand[0] = 500; },
                                   "[E] Ore On Hand : 500"},
                      AcceptedEdit{"ProductionAtATenthOfTheStock", "i", "20",
                                   [](PortFields& port) { port.production[1] = 20; },
                                   "[I] Org Production/Day : 20"},
                      AcceptedEdit{"PriceChangeWithTheSignOfTheClass", "3", "100",
                                   [](PortFields& port) { port.price_change[2] = 100; },
                                   "[1] Fuel Ore : 5 % [2] Organics : 7 % [3] Equipment : 100 %"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---------------------------------------------------------------------------------------------
// Refused answers, and edits refused before their question.

struct RefusedEdit {
  const char* name;
  // The port to start on, since some edits are refused for the port's number alone.
  int port;
  std::string command;
  // Absent when the edit refuses before asking.
  std::optional<std::string> answer;
  std::string message;
};

void PrintTo(const RefusedEdit& edit, std::ostream* os) {
  *os << edit.name;
}

class RefusedEditE2eTest : public DockwardTest,
                           public ::testing::WithParamInterface<RefusedEdit> {};

// A refusal is checked from both sides: the file keeps its bytes, and the message stands directly
// between the row that was answered and the blank row that opens the next screen.
TEST_P(RefusedEditE2eTest, ShowsTheRefusalAndKeepsTheFile) {
  const RefusedEdit& edit = GetParam();
  WriteDataFile(FileWith(edit.port, BasePort()));
  const Bytes before = DataFileBytes();
  // StartAtPrompt would open kPort whatever the case says, so the start and the wait for the first
  // key are done here.
  Start({std::to_string(edit.port)});
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();
  TypeLine(edit.command);
  // Without a question the program is already back at the command prompt, where an answer would be
  // taken for a command.
  if (edit.answer) {
    TypeLine(*edit.answer);
  }

  EXPECT_EQ(DataFileBytes(), before);
  const int refusal_row = LastRowStartingWith(screen_, edit.message);
  // Row 1 is ruled out too, because the row above the refusal is read next.
  ASSERT_GT(refusal_row, 1) << screen_.TrimmedScreenText();
  EXPECT_TRUE(RowInColour(screen_, refusal_row, edit.message, kRefusalColour));
  // The row above is the answer behind its mark, such as " > 151", or, when no question came, the
  // prompt with the echoed command.
  const std::string asked =
      edit.answer ? " > " + *edit.answer : std::string(kCommandPrompt) + edit.command;
  EXPECT_EQ(TrimRight(screen_.RowText(refusal_row - 1)), asked);
  // The question is not repeated: the next screen follows.
  EXPECT_TRUE(RowIsBlank(screen_, refusal_row + 1));
  EXPECT_TRUE(screen_.RowText(refusal_row + 2).starts_with("[A] PortName : Alpha Base"));

  screen_.Type("q\r");
  EXPECT_EQ(screen_.WaitForExit(), 0);
}

// Shared by 501, which is merely too large, and 40000, which does not fit 16 bits: both must read
// the same to the operator.
constexpr const char* kOnHandRefusal =
    "It must be at least 0 and no greater than ten times the daily production.";
constexpr const char* kPercentageRefusal =
    "This is a percentage, it must be at least 1 and no more than 100.";
constexpr const char* kClassRefusal = "Invalid Port Class (1-8 only)";

// Most numbers lie one past a limit: 151 over 150, 501 over ten times 50, 9 under a tenth of 100.
// Ports 2 and 4 get the same record as kPort, so its contents are not what closes their edits.
INSTANTIATE_TEST_SUITE_P(
    Families, RefusedEditE2eTest,
    ::testing::Values(
        RefusedEdit{"Robber151", kPort, "d", "151", "Must be a usernumber from 2 to 150."},
        RefusedEdit{"Class9", kPort, "b", "9", kClassRefusal},
        RefusedEdit{"ClassOfTheStarDock", 4, "b", std::nullopt,
                    "You can't change the classes of the StarDock or Class 0 ports."},
        RefusedEdit{"OnHandAboveTenTimesTheProduction", kPort, "e", "501", kOnHandRefusal},
        RefusedEdit{"ProductionBelowATenthOfTheStock", kPort, "h", "9",
                    "Must be at least 0 and no less than the total available divided by ten."},
        RefusedEdit{"Percentage101", kPort, "2", "101", kPercentageRefusal},
        RefusedEdit{"PriceChangeOfAClass0Port", 2, "1", std::nullopt,
                    "Pricing is irrelevant on Class 0 ports. They don't trade product."},
        // A number the conversion can't take is a slip of the operator's, refused like any
        // other answer out of range rather than ending the run.
        RefusedEdit{"OnHandBeyond16Bits", kPort, "e", "40000", kOnHandRefusal},
        RefusedEdit{"ClassOverflowingTheExponent", kPort, "b", "1E400", kClassRefusal},
        RefusedEdit{"FractionBeforeThePercentSign", kPort, "1", "12.5%", kPercentageRefusal}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

} // namespace
} // namespace dockward::test
