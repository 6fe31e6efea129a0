// Whole runs on redirected standard input of arbitrary bytes against a generated data file.
// A run ends by "Q", by error 62 when the input runs out, or by the break key (or by the
// medium's own error where the medium refuses writes), and afterwards the only bytes of the
// file that differ are bytes of fields that an edit writes, each holding a value that its edit
// accepts.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "datafile_builder/file_bytes.h"
#include "dockward/run.h"
#include "fuzz_checks.h"
#include "memory_file_system.h"
#include "services/error.h"
#include "services/file/data_file.h"
#include "session_case.h"
#include "support/fake_platform.h"
#include "written_fields.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dockward::fuzzing {

namespace {

using test::Bytes;

// The file that the tests' builder writes, with the names of a few users; built once, since
// building it takes longer than a whole run.
const Bytes& BaseDataFile() {
  static const Bytes base = test::DataFileBuilder()
                                .SetUser(2, {"Morgan"})
                                .SetUser(7, {"Blackbeard"})
                                .SetUser(150, {"Kidd"})
                                .Build();
  return base;
}

// The base file with the port's fields as the case gives them.
Bytes GenerateDataFile(const SessionCase& input, int port) {
  test::PortFields fields;
  fields.name = test::StoredText("Harbour of Kelp", input.name_length, ' ');
  fields.last_ship = test::StoredText("Seagull", input.ship_name_length, '\0');
  fields.stored_class = 3;
  fields.on_hand = input.on_hand;
  fields.production = input.production;
  fields.price_change = input.price_change;
  fields.robber = static_cast<std::int16_t>(input.robber % 151);
  Bytes bytes = BaseDataFile();
  test::DataFileBuilder().SetPort(port, fields).LayOver(bytes);
  return bytes;
}

void RequireOnlyFieldsChanged(const Bytes& before, const Bytes& after, int port) {
  Require(before.size() == after.size(), "the data file keeps its length");
  for (std::size_t position : ChangedPositions(before, after)) {
    Require(PortOfWrittenField(position) == port, "only the fields the edits write change");
  }
}

// The statuses a run may end with: 0 after "Q" or the break key, 62 at the end of the input,
// and the medium's own error where it refuses a write.
bool IsNormalEnd(int status, Medium medium) {
  constexpr std::array<int, 2> kAlways = {0, errors::kInputPastEnd};
  if (std::ranges::find(kAlways, status) != kAlways.end()) {
    return true;
  }
  return (medium == Medium::kReadOnly && status == errors::kPathFileAccess) ||
         (medium == Medium::kFillsUp && status == errors::kDiskFull);
}

} // namespace

} // namespace dockward::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dockward;
  using namespace dockward::fuzzing;
  const SessionCase input = DecodeSessionCase({data, size});
  const int port = 1 + input.port_choice % 400;
  const Medium medium = MediumOf(input);
  const test::Bytes before = GenerateDataFile(input, port);

  MemoryFileSystem files(std::string(kDataFileName), before);
  if (medium == Medium::kReadOnly) {
    files.MakeReadOnly();
  } else if (medium == Medium::kFillsUp) {
    files.LimitWrites(input.write_budget);
  }
  test::FakeStream standard(input.typed);
  test::FakeClock clock;
  const Platform platform{nullptr, &standard, false, false, &files, &clock};
  const std::string port_text = std::to_string(port);
  const std::array<const char*, 1> arguments = {port_text.c_str()};

  const int status = RunDockward(platform, arguments);
  Require(IsNormalEnd(status, medium), "the run ends by Q, error 62 or the break key");
  Require(files.OpenHandles() == 0, "the data file is closed at the end of the run");
  const test::Bytes& after = files.Bytes();
  if (medium == Medium::kReadOnly) {
    Require(after == before, "a file that may only be read is left as it was");
  }
  RequireOnlyFieldsChanged(before, after, port);
  if (medium == Medium::kWritable) {
    RequireAcceptedValues(FieldChanges(before, after, port), port);
  }
  return 0;
}
