/*
 * Checks the command prompt in two ways. Most tests run the editor's whole loop on a data file
 * that holds port 10, feed it typed lines and compare the printed text, the unread input or the
 * file afterwards. The last test calls the prompt, question and refusal functions directly on a
 * fake terminal, because the redirected output of a run carries no colour. Typed lines that edit a
 * field come in pairs, a command line and then its answer, and a "q" line has to follow for a run
 * to end without an error.
 */
#include "editor/command_prompt.h"
#include "editor/edit_case.h"
#include "editor/editor_run.h"
#include "editor/session.h"
#include "services/console/console.h"
#include "services/input/keyboard.h"
#include "services/input/line_reader.h"
#include "support/colour_runs.h"
#include "support/fake_platform.h"
#include "support/text_count.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {
namespace {

using test::CountOf;

constexpr std::string_view kPrompt = " Which one(A-K, 1-3, Q to Quit) ? ";

// Builds a new file for each call, so no run sees an edit made by an earlier one. The number 10
// must match the port given to RunEditor.
test::DataFileBuilder Port10() {
  test::DataFileBuilder file;
  file.SetPort(10, BaseRecord());
  return file;
}

TEST(CommandPromptTest, FollowsTheScreenAndEndsTheRunAtQWithNothingMore) {
  for (const std::string quit : {"q", "Q", "Quit", "qx"}) {
    SCOPED_TRACE(quit);
    const EditorRun run = RunEditor(Port10(), 10, quit + "\rmore\r");
    EXPECT_EQ(run.error, 0);
    // The line after the quit line is still unread, so the loop stopped without asking for more
    // input.
    EXPECT_EQ(run.unread, "more\r");
    // The percent sign closes the price line of the record screen, a blank line follows, and then
    // the prompt. The typed key does not appear after the prompt, since redirected input is not
    // echoed.
    const std::string ending = "%\r\n\r\n" + std::string(kPrompt) + "\r\n";
    // Without this check a shorter output would make the unsigned subtraction below wrap around,
    // and substr would throw instead of reporting a failure.
    ASSERT_GE(run.output.size(), ending.size());
    EXPECT_EQ(run.output.substr(run.output.size() - ending.size()), ending);
    EXPECT_EQ(CountOf(run.output, "[A] PortName"), 1);
  }
}

// "EF" and "12" show that characters after the first are ignored. The price question reads the
// same for 1, 2 and 3, so the product chosen by "12" is only told apart by the value written in
// UpperAndLowerCaseSelectTheSameEdit.
TEST(CommandPromptTest, AskTheQuestionOfTheEditThatTheFirstCharacterSelects) {
  struct Case {
    std::string typed;
    std::string question;
    std::optional<std::string> note;
  };
  const std::string on_hand_note = "(Note: must be no more than ten times the production per day)";
  const std::string price = "What should the maximum change in price be, percentagewise? (1-100)";
  const std::vector<Case> cases = {
      {"A", "Enter a new name for this port, maximum of 20 characters.", std::nullopt},
      {"b", "What class should this port be?", std::nullopt},
      {"c", "What's the name of the last ship to dock here? (Max 20 characters)", std::nullopt},
      {"D", "Who was the last user to rob this port? (2-150, <CR> for nobody)", std::nullopt},
      {"e", "How much Fuel Ore should this port have available to trade?", on_hand_note},
      {"EF", "How much Fuel Ore should this port have available to trade?", on_hand_note},
      {"F", "How much Organics should this port have available to trade?", on_hand_note},
      {"g", "How much Equipment should this port have available to trade?", on_hand_note},
      {"H", "How much Fuel Ore should this port produce every day?",
       "(Note: must be no less than 1/10 of the total available, no more than 3270)"},
      {"i", "How much Organics should this port produce every day?",
       "(Note: must no less than 1/10 of the total available, no more than 3270)"},
      {"J", "How much Equipment should this port produce every day?",
       "(Note: must no less than 1/10 of the total available, no more than 3270)"},
      {"1", price, std::nullopt},
      {"12", price, std::nullopt},
      {"2", price, std::nullopt},
      {"3", price, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The first carriage return ends the command line, the second gives an empty answer, and "q"
    // ends the run on the next pass.
    const EditorRun run = RunEditor(Port10(), 10, c.typed + "\r\rq\r");
    const std::string asked = std::string(kPrompt) + "\r\n" + c.question + "\r\n" +
                              (c.note ? *c.note + "\r\n" : "") + " > \r\n";
    EXPECT_NE(run.output.find(asked), std::string::npos) << run.output;
    // One answer mark in the whole output means that the empty answer did not make the edit ask
    // again.
    EXPECT_EQ(CountOf(run.output, " > "), 1);
  }
}

// Leading blanks and tabs are not skipped: " q" does not quit and "\t1" does not reach the price
// edit.
TEST(CommandPromptTest, ALineThatNamesNoCommandShowsTheRecordAgain) {
  for (const std::string typed : {"", "K", "k", " e", " q", "x", "4", "0", "\t1"}) {
    // The empty message stands for no refusal at all, and as no change is given the file must stay
    // as it was.
    ExpectEdit(EditCase("'" + typed + "'", typed + "\r").RefusesToAsk(""));
    // One screen comes before the typed line and one after it; "q" then ends the run before a
    // third.
    EXPECT_EQ(CountOf(RunEditor(Port10(), 10, typed + "\rq\r").output, "[A] PortName"), 2);
  }
}

TEST(CommandPromptTest, UpperAndLowerCaseSelectTheSameEdit) {
  // 900 is accepted because ore production in the base record is 100 a day, which allows up to
  // 1000 on hand.
  ExpectEdit(EditCase("E", "E\r900\r").Writes(OnHand(0, 900)));
  ExpectEdit(EditCase("EF", "EF\r900\r").Writes(OnHand(0, 900)));
  ExpectEdit(EditCase("12", "12\r50\r").Writes(PriceChange(0, 50)));
  // The class decides the signs of the price changes: going from class 4 to 7 turns 10, 25, -5
  // into 10, 25, 5 and keeps the sizes.
  ExpectEdit(EditCase("b", "b\r7\r").Writes(And(StoredClass(7), PriceChanges(10, 25, 5))));
}

// The prompt, a question with its note, the echo and a refusal, as a terminal shows them.
TEST(CommandPromptTest, ShowsEachPieceInItsColour) {
  test::FakeTerminal terminal;
  terminal.AnswerCursorRequestsWith("\x1b[1;1R");
  {
    Console console(terminal);
    // Both lines are typed ahead: ReadCommandKey takes "x" and returns it in upper case, and
    // AskFieldValue takes "500". The echo keeps the case as typed.
    terminal.Type("x\r500\r");
    Keyboard keyboard(terminal);
    LineReader input{&console, &console, &keyboard};
    // The first member is null, so the three calls below have to work without it.
    Session session{nullptr, &console, &input, 10, false};
    EXPECT_EQ(ReadCommandKey(session), "X");
    EXPECT_EQ(AskFieldValue(session, "How many?", "(Note: some)"), "500");
    ShowRefusal(session, "No.");
  }
  // Neighbouring text of one colour forms a single run, which is why the question and its note
  // stand together. The first five runs joined give kPrompt.
  const std::vector<test::ColourRun> expected = {
      {11, " Which one"}, {9, "("},      {14, "A-K, 1-3, Q to Quit"},       {9, ") "},
      {11, "? "},         {14, "x\n"},   {10, "How many?\n(Note: some)\n"}, {1, " > "},
      {11, "500\n"},      {12, "No.\n"},
  };
  EXPECT_EQ(test::ColourRuns(terminal.Written()), expected);
}

} // namespace
} // namespace dockward
