#pragma once

// Runs the editor's own loop of passes (load, screen, prompt, dispatch) on a data file written
// from named field values, with the typed lines as redirected standard input.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/file_bytes.h"
#include "support/test_file_system.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {

// One write to the data file: its 1-based position and width.
using FieldWrite = test::Transfer;

struct EditorRun {
  std::string output;             // everything printed, CR LF line ends, no colour
  std::string unread;             // the typed input that was never read
  test::Bytes before;             // the data file as written
  test::Bytes after;              // the data file when the passes ended
  std::vector<FieldWrite> writes; // in the order they were made
  int error = 0;                  // the error that ended the passes; 0 after "Q"
};

// The passes end at "Q" or at the first error, such as 62 when the typed lines run out.
EditorRun RunEditor(const test::DataFileBuilder& file, std::int16_t port, std::string_view typed);

// The last line of output that begins with prefix, without its line end; empty when none does.
std::string LastLineStartingWith(std::string_view output, std::string_view prefix);

} // namespace dockward
