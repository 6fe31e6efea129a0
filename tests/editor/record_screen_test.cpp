/*
 * Checks the screen that shows one port record, using a sample record that single cases alter. A
 * fake stream yields the plain text with CR LF line ends, which fixes wording, order and spacing;
 * a fake terminal yields runs of coloured text, which fix the colours. In each test the Console
 * lives in an inner block and is gone before the output is read, so whatever it writes up to its
 * end is included. The last test calls the label function alone, apart from any record.
 */
#include "datafile/port_record.h"
#include "editor/editor_run.h"
#include "editor/record_screen.h"
#include "services/console/console.h"
#include "support/colour_runs.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace dockward {
namespace {

// Pads text to the fixed width of its field, since the screen prints the trailing blanks too.
std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

// The texts fill their whole fields: 7 + 13 and 11 + 9 characters make 20 for the port and the
// ship, 10 + 30 make 40 for the robber.
PortRecord Tortuga() {
  PortRecord record;
  record.port_name = "Tortuga" + Blanks(13);
  record.port_class = 3;
  record.last_ship_name = "Black Pearl" + Blanks(9);
  record.robber = 7;
  record.robber_name = "Blackbeard" + Blanks(30);
  // A positive amount, a zero and a negative one together, so that one screen shows each form of a
  // number.
  record.on_hand = {1200, 0, -5};
  record.production = {300, 150, 3270};
  record.price_change = {10, 25, 5};
  return record;
}

std::string ScreenOf(const PortRecord& record) {
  test::FakeStream standard;
  {
    Console console(standard);
    ShowRecordScreen(console, record);
  }
  return standard.Written();
}

TEST(RecordScreenTest, ShowsTheWholeRecordLineByLine) {
  // A number is printed with a blank or its minus sign in front and a blank behind. After the
  // colon, 1200 therefore gives " 1200 " and -5 gives "-5 ", with the minus in the place of the
  // blank.
  const std::string expected = "[A] PortName : Tortuga" + Blanks(13) + "\r\n" +
                               "[B] Class : 3 \r\n"
                               "[C] Last Ship to Port : Black Pearl" +
                               Blanks(9) + "\r\n" + "[D] Last Robbed By : Blackbeard" + Blanks(30) +
                               "\r\n" +
                               "[E] Ore On Hand : 1200 \r\n"
                               "[F] Org On Hand : 0 \r\n"
                               "[G] Equ On Hand :-5 \r\n"
                               "\r\n"
                               "[H] Ore Production/Day : 300 \r\n"
                               "[I] Org Production/Day : 150 \r\n"
                               "[J] Equ Production/Day : 3270 \r\n"
                               "\r\n"
                               "Maximum Changes in price :\r\n"
                               "[1] Fuel Ore : 10 % [2] Organics : 25 % [3] Equipment : 5 %\r\n"
                               "\r\n";
  EXPECT_EQ(ScreenOf(Tortuga()), expected);
}

// Each case changes at most one field of the sample record and compares one line of the screen.
TEST(RecordScreenTest, ShowsEachLineAsItsValuesGiveIt) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(PortRecord&);
    std::string line;
  };
  // The robber's number alone decides between a name and "Nobody": 1 and 150 show the stored name,
  // while 0, 151 and -1 show "Nobody" although the record still holds "Blackbeard". A blank name
  // with a valid number stays 40 blanks.
  const std::vector<Case> cases = {
      {"magnitudes 10 25 5", [](PortRecord&) {},
       "[1] Fuel Ore : 10 % [2] Organics : 25 % [3] Equipment : 5 %"},
      {"production 300", [](PortRecord& r) { r.production[2] = 300; },
       "[J] Equ Production/Day : 300 "},
      {"on hand 0", [](PortRecord& r) { r.on_hand[2] = 0; }, "[G] Equ On Hand : 0 "},
      {"negative on hand", [](PortRecord& r) { r.on_hand[0] = -32768; },
       "[E] Ore On Hand :-32768 "},
      {"negative production", [](PortRecord& r) { r.production[1] = -1; },
       "[I] Org Production/Day :-1 "},
      {"price changes -32768",
       [](PortRecord& r) {
         // The lowest 16-bit value, whose positive counterpart 32768 does not fit in 16 bits. It
         // is expected with its minus sign.
         r.price_change = {-32768, -32768, -32768};
       },
       "[1] Fuel Ore :-32768 % [2] Organics :-32768 % [3] Equipment :-32768 %"},
      {"class 0", [](PortRecord& r) { r.port_class = 0; }, "[B] Class : 0 "},
      {"empty port name", [](PortRecord& r) { r.port_name = Blanks(20); },
       "[A] PortName : " + Blanks(20)},
      {"robber 150", [](PortRecord& r) { r.robber = 150; },
       "[D] Last Robbed By : Blackbeard" + Blanks(30)},
      {"robber 1", [](PortRecord& r) { r.robber = 1; },
       "[D] Last Robbed By : Blackbeard" + Blanks(30)},
      {"robber without a name", [](PortRecord& r) { r.robber_name = Blanks(40); },
       "[D] Last Robbed By : " + Blanks(40)},
      {"robber 0", [](PortRecord& r) { r.robber = 0; }, "[D] Last Robbed By : Nobody"},
      {"robber 151", [](PortRecord& r) { r.robber = 151; }, "[D] Last Robbed By : Nobody"},
      {"robber -1", [](PortRecord& r) { r.robber = -1; }, "[D] Last Robbed By : Nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each case keeps one case's change out of the next.
    PortRecord record = Tortuga();
    record.price_change = {10, 25, 5};
    c.change(record);
    const std::string screen = ScreenOf(record);
    // The first four characters, such as "[J] ", pick the line to compare. If the screen has no
    // such line the result is empty and the comparison fails. The three price changes share the
    // line that begins with "[1] ".
    EXPECT_EQ(LastLineStartingWith(screen, c.line.substr(0, 4)), c.line);
  }
}

TEST(RecordScreenTest, ShowsKeysAndValuesInYellowAndLabelsInTheirColours) {
  test::FakeTerminal terminal;
  terminal.AnswerCursorRequestsWith("\x1b[1;1R");
  {
    Console console(terminal);
    ShowRecordScreen(console, Tortuga());
  }
  // A run lasts until the colour changes, so line ends, blank lines and the price heading belong
  // to the yellow value before them. That is why the value of J carries "Maximum Changes in price
  // :". The terminal gets a bare line feed where the plain stream gets CR LF.
  const std::vector<std::string> yellow_expected = {"A", "Tortuga" + Blanks(13) + "\n",
                                                    "B", " 3 \n",
                                                    "C", "Black Pearl" + Blanks(9) + "\n",
                                                    "D", "Blackbeard" + Blanks(30) + "\n",
                                                    "E", " 1200 \n",
                                                    "F", " 0 \n",
                                                    "G", "-5 \n\n",
                                                    "H", " 300 \n",
                                                    "I", " 150 \n",
                                                    "J", " 3270 \n\nMaximum Changes in price :\n",
                                                    "1", " 10 % ",
                                                    "2", " 25 % ",
                                                    "3", " 5 %\n\n"};
  // Labels are only checked for being one of these; their order is fixed by the plain text in
  // ShowsTheWholeRecordLineByLine.
  const std::set<std::string> labels = {"PortName",           "Class",
                                        "Last Ship to Port",  "Last Robbed By",
                                        "Ore On Hand",        "Org On Hand",
                                        "Equ On Hand",        "Ore Production/Day",
                                        "Org Production/Day", "Equ Production/Day",
                                        "Fuel Ore",           "Organics",
                                        "Equipment"};
  std::vector<std::string> yellow;
  // Yellow runs are collected and compared in order after the loop, and runs of the other expected
  // colours are checked on the spot.
  for (const test::ColourRun& run : test::ColourRuns(terminal.Written())) {
    SCOPED_TRACE(run.text);
    switch (run.colour) {
    case 14:
      yellow.push_back(run.text);
      break;
    case 9:
      EXPECT_TRUE(run.text == "[" || run.text == "] ");
      break;
    case 11:
      EXPECT_TRUE(labels.contains(run.text));
      break;
    case 1: {
      // Text fields have a blank after the colon. Numbers do not, because they bring their own
      // blank or minus sign.
      const bool text_field = run.text == " : ";
      EXPECT_TRUE(text_field || run.text == " :");
      break;
    }
    // Any colour outside the four above fails the test, so a new colour on the screen needs a case
    // here.
    default:
      ADD_FAILURE() << "colour " << run.colour;
    }
  }
  EXPECT_EQ(yellow, yellow_expected);
}

TEST(RecordScreenTest, SeparatesTextFieldLabelsWithABlankAfterTheColon) {
  test::FakeTerminal terminal;
  terminal.AnswerCursorRequestsWith("\x1b[1;1R");
  {
    Console console(terminal);
    // The kind of value, not the key, decides the spacing: kNameOfUser gives " : ", while kNumber
    // gives " :" for the digit "2" and for the letter "B" alike.
    ShowFieldLabel(console, "D", "Last Robbed By", ShownAs::kNameOfUser);
    // No colour is chosen between the label and this text, yet 14 is expected for it: the label
    // leaves the console ready for the value.
    console.PrintText("v", false);
    ShowFieldLabel(console, "2", "Organics", ShownAs::kNumber);
    console.PrintText("w", false);
    ShowFieldLabel(console, "B", "Class", ShownAs::kNumber);
    console.PrintText("x", false);
  }
  const std::vector<test::ColourRun> expected = {
      {9, "["}, {14, "D"}, {9, "] "}, {11, "Last Robbed By"}, {1, " : "}, {14, "v"},
      {9, "["}, {14, "2"}, {9, "] "}, {11, "Organics"},       {1, " :"},  {14, "w"},
      {9, "["}, {14, "B"}, {9, "] "}, {11, "Class"},          {1, " :"},  {14, "x"},
  };
  EXPECT_EQ(test::ColourRuns(terminal.Written()), expected);
}

} // namespace
} // namespace dockward
