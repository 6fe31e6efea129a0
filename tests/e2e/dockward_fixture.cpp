/*
 * Runs the program in a pseudo-terminal against a data file in the test's own directory, and
 * checks what it shows, writes and leaves behind. A test writes the data file, starts the program,
 * then types keys; each step waits for the program to ask for the next key, which is read from the
 * terminal output it has produced so far. The row checks compare the screen cell by cell with
 * coloured pieces of text. The last functions build or check the plain bytes that a redirected
 * standard output should hold, where there are no cells or colours to look at.
 */
#include "e2e/dockward_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <regex>
#include <sstream>
#include <utility>

namespace dockward::test {

// OnlyTheOreOnHandChangedTo builds its expected file from these same values, so a test using that
// check must have started from this port. No two amounts are equal, so a value shown or written in
// the wrong field is noticed.
PortFields StopTestPort() {
  PortFields port;
  port.name = "Alpha Base";
  port.on_hand = {100, 200, 300};
  port.production = {50, 60, 70};
  port.price_change = {5, 7, 9};
  return port;
}

// ---------------------------------------------------------------------------------------------
// The run.

void DockwardTest::WriteDataFile(const PortFields& fields) {
  WriteDataFile(DataFileBuilder().SetPort(kPort, fields));
}

void DockwardTest::WriteDataFile(const DataFileBuilder& file) {
  file.WriteTo(DataFilePath());
}

// The variable replaces the built binary with a whole command line. It is split at whitespace only
// and quotes mean nothing: "wrap -q prog" gives three words, and a path with a space in it would
// become two.
std::vector<std::string> ProgramCommand() {
  const char* command = std::getenv("DOCKWARD_E2E_COMMAND");
  if (command == nullptr) {
    return {DOCKWARD_BINARY};
  }
  std::vector<std::string> words;
  std::istringstream stream(command);
  for (std::string word; stream >> word;) {
    words.push_back(word);
  }
  return words;
}

PtyProgram DockwardTest::Dockward(std::vector<std::string> arguments) const {
  PtyProgram program(ProgramCommand());
  // The test's arguments go behind all words of the command, so leading words such as a wrapper
  // and its options keep their place.
  program.argv.insert(program.argv.end(), arguments.begin(), arguments.end());
  program.working_directory = dir_.Path();
  return program;
}

// Differs from Dockward in ignoring DOCKWARD_E2E_COMMAND: the binary is started directly even when
// the other runs go through another command.
PtyProgram DockwardTest::BuiltDockward(std::vector<std::string> arguments) const {
  PtyProgram program({DOCKWARD_BINARY});
  program.argv.insert(program.argv.end(), arguments.begin(), arguments.end());
  program.working_directory = dir_.Path();
  return program;
}

void DockwardTest::Start(std::vector<std::string> arguments, Redirection input,
                         Redirection output) {
  PtyProgram program = Dockward(std::move(arguments));
  program.stdin_from = std::move(input);
  program.stdout_to = std::move(output);
  screen_.Start(program);
}

void DockwardTest::StartAtPrompt() {
  Start();
  // The first wait for a key means the prompt is complete, so the text can be searched without
  // polling. A failed ASSERT returns from this function only; the calling test goes on unless it
  // checks for the failure.
  ASSERT_TRUE(WaitForKeyWaits(screen_, 1)) << screen_.TrimmedScreenText();
  ASSERT_NE(screen_.ScreenText().find(kCommandPrompt), std::string::npos)
      << screen_.TrimmedScreenText();
}

void DockwardTest::TypeKeys(std::string_view bytes, int key_count) {
  // Bytes typed while the terminal still echoes would appear on the screen twice or out of place.
  // Waiting once is enough, as the flag then skips the check for the rest of the test.
  if (!keyboard_taken_) {
    ASSERT_TRUE(WaitUntil(screen_, [&] { return !screen_.Echoes(); }))
        << "the terminal still echoes:\n"
        << screen_.SttySettings();
    keyboard_taken_ = true;
  }
  // Taken before typing, since the program may answer at once and its new waits would then be
  // counted in the starting value. With 1 wait so far and "ab" typed as 2 keys, the target is 3.
  const int waits = KeyWaits(screen_) + key_count;
  screen_.Type(bytes);
  ASSERT_TRUE(WaitForKeyWaits(screen_, waits))
      << "the program asked for " << KeyWaits(screen_) << " keys, not " << waits << ":\n"
      << screen_.TrimmedScreenText();
}

void DockwardTest::TypeLine(std::string_view text) {
  // Counts one key per byte plus one for Enter, so the text must not hold multi-byte keys such as
  // arrows; those go through TypeKeys with their own count.
  TypeKeys(std::string(text) + std::string(keys::kEnter), static_cast<int>(text.size()) + 1);
}

::testing::AssertionResult DockwardTest::OnlyTheOreOnHandChangedTo(std::int16_t amount) const {
  PortFields edited = StopTestPort();
  edited.on_hand[0] = amount;
  const std::vector<std::size_t> changed =
      DiffRanges(DataFileBuilder().SetPort(kPort, edited).Build(), DataFileBytes());
  if (!changed.empty()) {
    return ::testing::AssertionFailure() << "the data file differs from byte " << changed[0];
  }
  return ::testing::AssertionSuccess();
}

void DockwardTest::QuitWithOnlyTheOreOnHandChangedTo(std::int16_t amount) {
  // Typed directly and not through TypeLine, which would wait for another key request that a
  // program about to end doesn't make. The file is compared only after the exit, when all writes
  // are done.
  screen_.Type("q\r");
  ASSERT_EQ(screen_.WaitForExit(), 0) << screen_.TrimmedScreenText();
  EXPECT_TRUE(OnlyTheOreOnHandChangedTo(amount));
}

// ---------------------------------------------------------------------------------------------
// Waiting.

bool WaitUntil(PtyScreen& screen, const std::function<bool()>& condition, int max_ms) {
  constexpr int kPollMs = 5;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  // The condition is tested before the deadline, so it is tried at least once even with a limit of
  // 0, and once more after the last pause.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    screen.Pause(kPollMs);
  }
  return true;
}

int KeyWaits(const PtyScreen& screen) {
  constexpr std::string_view kShowCursor = "\x1b[?25h";
  // Each sequence that shows the cursor counts as one wait for a key. The count covers all output
  // so far and never starts again at a keystroke, so callers compare it with an earlier count.
  return CountOf(screen.TerminalOutput(), kShowCursor);
}

bool WaitForKeyWaits(PtyScreen& screen, int count, int max_ms) {
  return WaitUntil(
      screen, [&] { return KeyWaits(screen) >= count; }, max_ms);
}

// ---------------------------------------------------------------------------------------------
// What the screen shows.

namespace {

constexpr int kLabelMarkColour = 9;
constexpr int kKeyColour = 14;
constexpr int kLabelColour = 11;
constexpr int kSeparatorColour = 1;
constexpr int kValueColour = 14;
constexpr int kBlackIndex = 0;

std::string Describe(const ScreenCell& cell) {
  std::ostringstream text;
  PrintTo(cell, &text);
  return text.str();
}

} // namespace

Pieces operator+(Pieces first, const Pieces& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

void PrintTo(const Piece& piece, std::ostream* os) {
  *os << '"' << piece.text << "\" in " << piece.colour;
}

// A text field has a space after its colon and a number field has none, because IntegerForm brings
// its own sign column: "[A] PortName : " but "[B] Class :" followed by " 7 ".
Pieces LabelPieces(std::string_view key, std::string_view label, bool text_field) {
  return {{"[", kLabelMarkColour},
          {std::string(key), kKeyColour},
          {"] ", kLabelMarkColour},
          {std::string(label), kLabelColour},
          {text_field ? " : " : " :", kSeparatorColour}};
}

Pieces Value(std::string_view text) {
  return {{std::string(text), kValueColour}};
}

Pieces CommandPromptPieces() {
  return {{" Which one", 11}, {"(", 9}, {"A-K, 1-3, Q to Quit", 14}, {") ", 9}, {"? ", 11}};
}

namespace {

// Checks the pieces from column 1 on and gives the first column after them.
::testing::AssertionResult CheckPieces(const PtyScreen& screen, int row, const Pieces& pieces,
                                       int& next_col) {
  // Columns start at 1 and each char takes one cell, so pieces must be single-byte text. On a
  // mismatch next_col keeps its old value.
  int col = 1;
  for (const Piece& piece : pieces) {
    for (char c : piece.text) {
      const ScreenCell cell = screen.CellAt(row, col);
      if (cell.text != std::string(1, c) || DosColour(cell) != piece.colour ||
          cell.bg_index != kBlackIndex) {
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << col << " holds " << Describe(cell) << " where \""
               << c << "\" of \"" << piece.text << "\" in colour " << piece.colour
               << " on black belongs; the row reads \"" << TrimRight(screen.RowText(row)) << '"';
      }
      ++col;
    }
  }
  next_col = col;
  return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult RowStartsWith(const PtyScreen& screen, int row, const Pieces& pieces) {
  int next_col = 1;
  return CheckPieces(screen, row, pieces, next_col);
}

::testing::AssertionResult RowShows(const PtyScreen& screen, int row, const Pieces& pieces) {
  int col = 1;
  ::testing::AssertionResult shown = CheckPieces(screen, row, pieces, col);
  if (!shown) {
    return shown;
  }
  // Behind the pieces only the text must be blank; the colours of those cells are not compared.
  for (; col <= screen.Columns(); ++col) {
    const ScreenCell cell = screen.CellAt(row, col);
    if (cell.text != " ") {
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << col << " holds " << Describe(cell)
             << " after the expected text; the row reads \"" << TrimRight(screen.RowText(row))
             << '"';
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RowIsBlank(const PtyScreen& screen, int row) {
  return RowShows(screen, row, {});
}

::testing::AssertionResult RowInColour(const PtyScreen& screen, int row, std::string_view text,
                                       int colour) {
  return RowShows(screen, row, {{std::string(text), colour}});
}

std::string TrimRight(std::string text) {
  // For a text of spaces only, or an empty one, the search gives npos, and npos + 1 wraps to 0, so
  // everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int LastRowStartingWith(const PtyScreen& screen, std::string_view prefix) {
  // Searches from the bottom up to find the newest of several equal lines. Rows count from 1,
  // which leaves 0 free to mean no such row.
  for (int row = screen.Rows(); row >= 1; --row) {
    if (screen.RowText(row).starts_with(prefix)) {
      return row;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// What a redirected standard output holds.

std::string IntegerForm(int value) {
  // The sign column is a space for zero and above, and a space always follows: 7 gives " 7 ", -5
  // gives "-5 ".
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

std::string Padded(std::string text, std::size_t width) {
  // The max keeps a text longer than the width whole; resize alone would cut it.
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

std::string RecordScreenBytes(const ShownRecord& record) {
  constexpr std::string_view kEnd = "\r\n";
  auto label = [](std::string_view key, std::string_view text, bool text_field) {
    return "[" + std::string(key) + "] " + std::string(text) + (text_field ? " : " : " :");
  };
  std::string bytes(kEnd);
  bytes += label("A", "PortName", true) + Padded(record.name, 20) + std::string(kEnd);
  bytes += label("B", "Class", false) + IntegerForm(record.port_class) + std::string(kEnd);
  bytes += label("C", "Last Ship to Port", true) + Padded(record.last_ship, 20) + std::string(kEnd);
  bytes += label("D", "Last Robbed By", true) + record.robber + std::string(kEnd);
  constexpr std::array<std::string_view, 3> kOnHandKeys{"E", "F", "G"};
  constexpr std::array<std::string_view, 3> kProductionKeys{"H", "I", "J"};
  constexpr std::array<std::string_view, 3> kShortNames{"Ore", "Org", "Equ"};
  for (std::size_t product = 0; product < 3; ++product) {
    bytes += label(kOnHandKeys[product], std::string(kShortNames[product]) + " On Hand", false) +
             IntegerForm(record.on_hand[product]) + std::string(kEnd);
  }
  bytes += kEnd;
  for (std::size_t product = 0; product < 3; ++product) {
    bytes += label(kProductionKeys[product], std::string(kShortNames[product]) + " Production/Day",
                   false) +
             IntegerForm(record.production[product]) + std::string(kEnd);
  }
  bytes += kEnd;
  bytes += "Maximum Changes in price :";
  bytes += kEnd;
  // The three prices share one line, and the last has no space after its percent sign: with 5, 7
  // and 9 it reads "[1] Fuel Ore : 5 % [2] Organics : 7 % [3] Equipment : 9 %".
  bytes += label("1", "Fuel Ore", false) + IntegerForm(record.price_change[0]) + "% " +
           label("2", "Organics", false) + IntegerForm(record.price_change[1]) + "% " +
           label("3", "Equipment", false) + IntegerForm(record.price_change[2]) + "%";
  bytes += kEnd;
  bytes += kEnd;
  return bytes;
}

::testing::AssertionResult IsErrorLevelLine(std::string_view line, int number, int window_s) {
  const std::regex shape(
      "Errorlevel " + std::to_string(number) +
      " occurred at (\\d\\d):(\\d\\d):(\\d\\d) on (\\d\\d)-(\\d\\d)-(\\d{4})\\.");
  std::match_results<std::string_view::const_iterator> parts;
  if (!std::regex_match(line.begin(), line.end(), parts, shape)) {
    return ::testing::AssertionFailure()
           << '"' << line << "\" is not the Errorlevel line of " << number;
  }
  std::tm shown{};
  shown.tm_hour = std::stoi(parts[1]);
  shown.tm_min = std::stoi(parts[2]);
  shown.tm_sec = std::stoi(parts[3]);
  // std::tm counts months from 0 and years from 1900, while the line shows them as people write
  // them.
  shown.tm_mon = std::stoi(parts[4]) - 1;
  shown.tm_mday = std::stoi(parts[5]);
  shown.tm_year = std::stoi(parts[6]) - 1900;
  // Lets mktime work out whether daylight saving applies; a fixed 0 would put the result an hour
  // off in summer.
  shown.tm_isdst = -1;
  // Positive when the line's time lies in the past, so window_s limits how old it may be.
  const double late_by = std::difftime(std::time(nullptr), std::mktime(&shown));
  // The time is rounded to the nearest second, so it may lie up to a second ahead.
  if (late_by < -1.5 || late_by > window_s) {
    return ::testing::AssertionFailure()
           << '"' << line << "\" is " << late_by << " s away from the local time now";
  }
  return ::testing::AssertionSuccess();
}

} // namespace dockward::test
