#pragma once

// The built dockward in a directory of its own, on a real terminal: a test states the port
// record it needs, starts the program on it and reads back what the operator sees on the
// screen, in a redirected output and in the data file.
//
//   PortFields port;
//   port.name = "Alpha Base";
//   WriteDataFile(port);
//   StartAtPrompt();
//   EXPECT_TRUE(RowShows(screen_, 2, LabelPieces("A", "PortName", true) + Value("Alpha Base")));

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/file_bytes.h"
#include "support/pty_screen.h"
#include "support/temp_dir.h"
#include "support/text_count.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::test {

// The port the tests edit unless they say otherwise: above 4, so that every edit is open.
inline constexpr int kPort = 5;

inline constexpr std::string_view kCommandPrompt = " Which one(A-K, 1-3, Q to Quit) ? ";

// The port of the tests that stop, resume and resize the run while an answer is typed: the
// fuel ore on hand takes any amount up to 500.
PortFields StopTestPort();

// ---------------------------------------------------------------------------------------------
// The run.

// The words of the command that starts the program under test: the build's own dockward, or,
// where the environment variable DOCKWARD_E2E_COMMAND is set, its blank-separated words, such
// as an emulator and a dockward built for another machine
// ("qemu-s390x -L /usr/s390x-linux-gnu build/s390x/dockward"). The redirected tests run so
// against the builds for other machines.
std::vector<std::string> ProgramCommand();

class DockwardTest : public ::testing::Test {
protected:
  // The data file holding fields as port kPort's record and the builder's filler elsewhere.
  void WriteDataFile(const PortFields& fields);
  void WriteDataFile(const DataFileBuilder& file);
  std::string DataFilePath() const { return dir_.File("cxdata.dat"); }
  Bytes DataFileBytes() const { return ReadFileBytes(DataFilePath()); }

  // The built program with its arguments, to start in the test's directory.
  PtyProgram Dockward(std::vector<std::string> arguments = {std::to_string(kPort)}) const;
  // The same with the dockward of this build whatever DOCKWARD_E2E_COMMAND says: for the tests
  // that look at the system calls of the program itself.
  PtyProgram BuiltDockward(std::vector<std::string> arguments = {std::to_string(kPort)}) const;
  void Start(std::vector<std::string> arguments = {std::to_string(kPort)},
             Redirection input = Redirection::Terminal(),
             Redirection output = Redirection::Terminal());
  // Starts on port kPort and waits until the first command prompt awaits a key.
  void StartAtPrompt();

  // Types bytes that make key_count keys and waits until the program has taken them all and
  // awaits the next key. Before the first keys, it waits until the terminal no longer echoes:
  // a console that takes the keyboard on a thread of its own (Wine's) turns the echo off only a
  // moment after the program first asks for a key.
  void TypeKeys(std::string_view bytes, int key_count);
  // Types text, a key for each byte, and Enter.
  void TypeLine(std::string_view text);

  // The data file holds StopTestPort() with the fuel ore on hand at amount, and nothing else
  // changed.
  ::testing::AssertionResult OnlyTheOreOnHandChangedTo(std::int16_t amount) const;
  // Quits at the command prompt: the run ends with 0, the fuel ore on hand at amount and nothing
  // else changed.
  void QuitWithOnlyTheOreOnHandChangedTo(std::int16_t amount);

  // Declared first so that it outlives the program running in it.
  TempDir dir_;
  PtyScreen screen_;

private:
  bool keyboard_taken_ = false;
};

// ---------------------------------------------------------------------------------------------
// Waiting.

// Reads output until condition holds; false at max_ms.
bool WaitUntil(PtyScreen& screen, const std::function<bool()>& condition, int max_ms = 5000);
// How often the program has shown its cursor so far. It shows it only while it awaits a key,
// once for each key it takes, so this counts the keys it has asked for.
int KeyWaits(const PtyScreen& screen);
// Reads output until the program has asked for count keys since the start.
bool WaitForKeyWaits(PtyScreen& screen, int count, int max_ms = 5000);

// ---------------------------------------------------------------------------------------------
// What the screen shows.

// A text shown in one colour, a cell for each of its characters.
struct Piece {
  std::string text;
  int colour = 0;
};
using Pieces = std::vector<Piece>;

Pieces operator+(Pieces first, const Pieces& second);
void PrintTo(const Piece& piece, std::ostream* os);

// A field's key and label as the record screen shows them; text_field for A, C and D.
Pieces LabelPieces(std::string_view key, std::string_view label, bool text_field);
// A value of the record screen, in the value colour.
Pieces Value(std::string_view text);
Pieces CommandPromptPieces();

// Row shows pieces from its first column on, each character in its cell in its colour on
// black, and nothing but blanks after them.
::testing::AssertionResult RowShows(const PtyScreen& screen, int row, const Pieces& pieces);
// The same without looking at what follows the pieces.
::testing::AssertionResult RowStartsWith(const PtyScreen& screen, int row, const Pieces& pieces);
// Every cell of the row is blank.
::testing::AssertionResult RowIsBlank(const PtyScreen& screen, int row);
// Every character of the row's text shows in colour on black.
::testing::AssertionResult RowInColour(const PtyScreen& screen, int row, std::string_view text,
                                       int colour);

std::string TrimRight(std::string text);
// The lowest row whose text begins with prefix; 0 when none does.
int LastRowStartingWith(const PtyScreen& screen, std::string_view prefix);

// ---------------------------------------------------------------------------------------------
// What a redirected standard output holds.

// A record as the screen shows it, before the widths and the integer form are applied.
struct ShownRecord {
  std::string name;
  int port_class = 0;
  std::string last_ship;
  // The robber's name or "Nobody", as shown.
  std::string robber;
  std::array<int, 3> on_hand{};
  std::array<int, 3> production{};
  std::array<int, 3> price_change{};
};

// The integer form: a blank or "-", the digits, a blank.
std::string IntegerForm(int value);
// text filled with blanks to width.
std::string Padded(std::string text, std::size_t width);
// Lines 1 to 16 of the record screen as bytes, each line ending in CR LF.
std::string RecordScreenBytes(const ShownRecord& record);

// "Errorlevel n occurred at hh:mm:ss on mm-dd-yyyy." with the local time and date of the
// run's end, read within window_s seconds before now (or after, for the rounding).
::testing::AssertionResult IsErrorLevelLine(std::string_view line, int number, int window_s = 5);

} // namespace dockward::test
