#pragma once

// Real faults against the built dockward: a test makes the data file it needs (or a broken
// stand-in for it) in a directory of its own, runs the program there with a script as its
// standard input or on a terminal, and then reads back the exit status, what the program wrote
// to standard output, and the file's bytes.
//
//   WriteDataFile(DataFileBuilder().SetPort(kPort, port));
//   const FaultRun run = RunScript("e\r400\rq\r");
//   EXPECT_EQ(run.status, 0);
//   EXPECT_NE(RecordScreenOfPass(run.output, 2).find("[E] Ore On Hand : 400 \r\n"), npos);

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/file_bytes.h"
#include "support/pty_screen.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::test::faults {

// The port the tests edit: above 4, so that every edit is open.
inline constexpr int kPort = 5;

// The command prompt as redirected output holds it, and its first piece, which a terminal
// receives in one run of bytes.
inline constexpr std::string_view kPrompt = " Which one(A-K, 1-3, Q to Quit) ? ";
inline constexpr std::string_view kPromptStart = " Which one";

// The 1-based position of a field of port's record.
constexpr std::size_t FieldPosition(layout::Stretch field, int port = kPort) {
  return layout::PortBase(port) + field.offset;
}

// A port record with a value in every field: names, stock, production, and price changes of
// class 5.
PortFields SomePort();

struct FaultRun {
  int status = PtyScreen::kStillRunning;
  // Every byte the program wrote to its standard output.
  std::string output;
};

class FaultsTest : public ::testing::Test {
protected:
  std::string DataFilePath() const { return dir_.File("cxdata.dat"); }
  void WriteDataFile(const DataFileBuilder& file) const { file.WriteTo(DataFilePath()); }

  // The built program with its arguments, to start in the test's directory; as the unprivileged
  // user once RunUnprivileged has been called.
  PtyProgram Dockward(std::vector<std::string> arguments = {std::to_string(kPort)}) const;
  // Starts program with its standard input and output on pipes.
  void StartPiped(PtyProgram program);
  // Runs program to its end with script as the whole of its standard input.
  FaultRun Run(PtyProgram program, std::string_view script);
  FaultRun RunScript(std::string_view script,
                     std::vector<std::string> arguments = {std::to_string(kPort)}) {
    return Run(Dockward(std::move(arguments)), script);
  }

  // From here on the program runs as a user without privileges, so that the modes of files bind
  // it also when the tests run as root, who passes every permission check. False when the test
  // runs as root and can't give them up.
  bool RunUnprivileged();

  // Declared first so that it outlives the program running in it.
  TempDir dir_;
  PtyScreen screen_;
  bool unprivileged_ = false;
};

// ---------------------------------------------------------------------------------------------
// Waiting and reading the output.

// Reads output until condition holds; false at max_ms.
bool WaitUntilHolds(PtyScreen& screen, const std::function<bool()>& condition, int max_ms = 5000);
// Reads output until the command prompt has been shown count times since the start, on the
// terminal or on the redirected standard output.
bool WaitForPrompt(PtyScreen& screen, int count);

// The record screen of pass (1 for the first) as redirected output holds it: what was written
// after the previous pass's prompt and before this pass's.
std::string RecordScreenOfPass(const std::string& output, int pass);
// A port or ship name as the record screen shows it: filled with blanks to 20 characters.
std::string NameAsShown(std::string_view name);
// output ends with "Errorlevel", the number in integer form, "occurred at ", a time, " on ", a
// date, "." and a line end.
::testing::AssertionResult EndsWithErrorLevel(const std::string& output, int number);

// ---------------------------------------------------------------------------------------------
// Bytes of the data file.

// The bytes of a 16-bit integer as the file stores it.
Bytes Int16Bytes(std::int16_t value);
// A name field as the program writes it: the length byte, the characters, NUL bytes up to 20.
Bytes WrittenName(std::string_view name);
// Puts bytes into image at 1-based position, growing image as a write beyond its end would.
void Store(Bytes& image, std::size_t position, const Bytes& bytes);
// Writes bytes at 1-based position through fd, as another program with the file open would,
// and stores them in image, the test's picture of what the file must hold.
void WriteAsOtherProgram(int fd, Bytes& image, std::size_t position, const Bytes& bytes);

// The names in a directory with each entry's type and size, in name order: what a run must
// leave as it found it.
std::vector<std::string> DirectoryListing(const std::string& path);

} // namespace dockward::test::faults
