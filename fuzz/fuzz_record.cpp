// A port record and a user-name record of arbitrary bytes, loaded and shown on a terminal and
// on redirected output: no crash, no undefined behaviour, and nothing reaches the terminal but
// the console's own sequences and glyphs.

#include "datafile/port_record.h"
#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "editor/record_screen.h"
#include "fuzz_checks.h"
#include "memory_file_system.h"
#include "record_case.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/file/data_file.h"
#include "support/fake_platform.h"
#include "terminal_output.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dockward::fuzzing {

namespace {

namespace layout = test::layout;

// The file as the builder leaves it, every byte filler, and the two records of the case laid
// over it: first the user-name record at the record the robber number names, then the port
// record, which wins where both would lie.
std::vector<std::uint8_t> BuildDataFile(const RecordCase& input, int port) {
  static const std::vector<std::uint8_t> kFiller = test::DataFileBuilder().Build();
  std::vector<std::uint8_t> bytes = kFiller;
  const std::size_t port_start = layout::PortBase(port) - 1;

  const std::size_t robber_at = layout::kRobber.offset;
  const auto robber = static_cast<std::int16_t>(input.port_record[robber_at] |
                                                (input.port_record[robber_at + 1] << 8));
  if (robber >= 0) {
    const std::size_t user_start = layout::UserBase(robber) - 1;
    if (user_start + kRecordBytes <= bytes.size() && user_start != port_start) {
      std::copy(input.user_record.begin(), input.user_record.end(),
                bytes.begin() + static_cast<std::ptrdiff_t>(user_start));
    }
  }
  std::copy(input.port_record.begin(), input.port_record.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(port_start));
  if (input.file_cut < kRecordBytes) {
    bytes.resize(port_start + input.file_cut);
  }
  return bytes;
}

void RequireWellFormed(const PortRecord& record) {
  Require(record.port_name.size() == 20, "the port name is held at 20 characters");
  Require(record.last_ship_name.size() == 20, "the last ship's name is held at 20 characters");
  Require(record.robber_name.size() == 40, "the robber's name is held at 40 characters");
  Require(record.port_class >= 0 && record.port_class <= 9, "the class is 0 to 9");
  for (std::int16_t magnitude : record.price_change) {
    Require(magnitude >= 0 || magnitude == -32768, "price changes are held as magnitudes");
  }
}

// A robber number whose user-name record lies before the file's start may stop the load with
// error 63; that is the one error a load from a healthy file may raise.
void ShowRecord(Console& console, DataFile& file, std::int16_t port) {
  try {
    PortRecord record;
    LoadAndShowRecordScreen(file, console, port, record);
    RequireWellFormed(record);
  } catch (const RunError& error) {
    Require(error.Number() == errors::kBadRecordNumber, "the load raises no error but 63");
  }
  console.Finish();
}

std::string CursorAnswer(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "R";
}

} // namespace

} // namespace dockward::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dockward;
  using namespace dockward::fuzzing;
  const RecordCase input = DecodeRecordCase({data, size});
  const auto port = static_cast<std::int16_t>(1 + input.port_choice % 400);
  MemoryFileSystem files(std::string(kDataFileName), BuildDataFile(input, port));
  DataFile file = OpenDataFile(files);

  const int rows = input.terminal_rows;
  test::FakeTerminal terminal(TerminalSize{rows, rows == 0 ? 0 : 80});
  if (input.start_row != 0) {
    terminal.AnswerCursorRequestsWith(CursorAnswer(input.start_row, input.start_column));
  }
  test::FakeStream standard_output;
  Console screen(terminal);
  ShowRecord(screen, file, port);
  Console redirected(standard_output);
  ShowRecord(redirected, file, port);

  RequireOwnOutputOnly(terminal.Written());
  CloseDataFile(file);
  Require(files.OpenHandles() == 0, "closing closes the data file");
  return 0;
}
