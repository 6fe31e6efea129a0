#pragma once

// The built dockward-ports, and dockward beside it, run with redirected streams in a directory
// of their own: a test states the records it needs, runs a command and compares the whole data
// file before and after.
//
//   DataFileBuilder file;
//   file.SetPort(5, port);
//   WriteDataFile(file);
//   const ProgramRun run = Ports({"set", "5", "fuel_ore_on_hand=500"});
//   EXPECT_EQ(run.status, 0);
//   EXPECT_EQ(DiffRanges(before, DataFileBytes()), PortFieldPositions(5, {layout::kOnHand[0]}));

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/file_bytes.h"
#include "support/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::test {

// The words of the command that starts dockward-ports: the build's own, or, where the
// environment variable DOCKWARD_PORTS_E2E_COMMAND is set, its blank-separated words, such as
// an emulator and a dockward-ports built for another machine. DOCKWARD_E2E_COMMAND does the
// same for dockward (ProgramCommand).
std::vector<std::string> PortsProgramCommand();

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
  // Standard output as the program wrote it, line ends included.
  std::string out_bytes;
  // The most memory the program held at once, in KiB.
  long max_resident_kib = 0;
};

// Called again and again while a program runs, with what it has written to standard error so
// far: a test acts on what the program says, not after a guessed time.
using ErrWatch = std::function<void(const std::string& err_so_far)>;

// Runs command with arguments in directory, in a session of its own without a terminal, with
// input as its standard input and its standard output and error captured. A program that has
// not ended after a minute is killed with its process group; either way it is reaped before
// this returns. Line ends come back as line feeds, also from a build for Windows.
ProgramRun RunRedirected(std::vector<std::string> command,
                         const std::vector<std::string>& arguments, const std::string& directory,
                         std::string_view input, const ErrWatch& while_running = {});

class PortsE2eTest : public ::testing::Test {
protected:
  void WriteDataFile(const DataFileBuilder& file) { file.WriteTo(DataFilePath()); }
  std::string DataFilePath() const { return dir_.File("cxdata.dat"); }
  Bytes DataFileBytes() const { return ReadFileBytes(DataFilePath()); }

  ProgramRun Ports(const std::vector<std::string>& arguments, std::string_view input = {},
                   const ErrWatch& while_running = {}) const;
  // dockward on port with the typed lines as its redirected standard input.
  ProgramRun Dockward(int port, std::string_view typed) const;

  TempDir dir_;
};

// A port that every edit is open to: name "Alpha Base", ship "Star Runner", class 4 from its
// signs and as stored, stock 500, 600, 700 within ten times its production 100, 200, 300,
// price changes 10, 25, -5, robbed by user 7.
PortFields OpenPort();

// The lines of text, without their line ends.
std::vector<std::string> Lines(std::string_view text);

} // namespace dockward::test
