// dockward-ports apply given any bytes as its input, against the sample data file with a few
// damaged records laid over it. Input that is refused or malformed writes nothing; accepted
// input changes only bytes of fields that an edit writes, each to a value its edit accepts;
// and the same input given a second time writes nothing more.

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/file_bytes.h"
#include "dockward_ports/command_line/run.h"
#include "dockward_ports/output/exit_status.h"
#include "fuzz_checks.h"
#include "memory_file_system.h"
#include "sample_data/sample_file.h"
#include "services/file/data_file.h"
#include "support/captured_script_streams.h"
#include "written_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace dockward::fuzzing {

namespace {

using test::Bytes;

// The sample file, whose records every edit can start from, with records that a crash, a bad
// script or an old editor leaves behind: a name's length byte above 20, amounts of -32768, a
// robber beyond the users, a stored class that the signs contradict. Built once, since building
// it takes longer than a run.
const Bytes& BaseDataFile() {
  static const Bytes base = [] {
    Bytes bytes = sample::BuildSampleFile(1);
    test::PortFields long_name;
    long_name.name = test::StoredText("TwentyCharacterName!", 255);
    long_name.last_ship = test::StoredText("Seagull", 0, '\x1b');
    long_name.production = {100, 100, 100};
    test::PortFields extremes;
    extremes.name = "Extremes";
    extremes.on_hand = {-32768, 32767, -1};
    extremes.production = {-32768, 3271, 0};
    extremes.price_change = {-32768, -32768, 0};
    extremes.robber = 300;
    extremes.stored_class = 2;
    test::DataFileBuilder().SetPort(6, long_name).SetPort(8, extremes).LayOver(bytes);
    return bytes;
  }();
  return base;
}

// apply's input as a file of its own, named by a path that the program opens as any other.
class InputFile {
public:
  InputFile() : fd_(memfd_create("apply-input", 0)) {
    Require(fd_ >= 0, "the fuzzer has a file for the input");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  void Hold(const std::uint8_t* data, std::size_t size) {
    Require(ftruncate(fd_, 0) == 0 && pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size),
            "the fuzzer stores the input");
  }
  const std::string& Path() const { return path_; }

private:
  int fd_;
  std::string path_;
};

int RunApply(MemoryFileSystem& files, const InputFile& input) {
  test::CapturedScriptStreams streams;
  const std::array<const char*, 2> arguments = {"apply", input.Path().c_str()};
  return ports::RunPorts(files, streams, arguments);
}

void RequireAcceptedChanges(const Bytes& before, const Bytes& after) {
  Require(before.size() == after.size(), "the data file keeps its length");
  std::set<int> changed_ports;
  for (std::size_t position : ChangedPositions(before, after)) {
    const std::optional<int> port = PortOfWrittenField(position);
    Require(port.has_value(), "only the fields the edits write change");
    changed_ports.insert(*port);
  }
  for (int port : changed_ports) {
    RequireAcceptedValues(FieldChanges(before, after, port), port);
  }
}

} // namespace

} // namespace dockward::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dockward;
  using namespace dockward::fuzzing;
  static InputFile input;
  input.Hold(data, size);
  const test::Bytes& before = BaseDataFile();
  MemoryFileSystem files(std::string(kDataFileName), before);

  const int status = RunApply(files, input);
  Require(status == ports::kSuccess || status == ports::kDataRefused,
          "apply ends with success or with the input refused");
  Require(files.OpenHandles() == 0, "the data file is closed at the end of the run");
  const test::Bytes after = files.Bytes();
  if (status == ports::kDataRefused) {
    Require(after == before, "refused input writes nothing");
    return 0;
  }
  RequireAcceptedChanges(before, after);

  const int again = RunApply(files, input);
  Require(again == ports::kSuccess || again == ports::kDataRefused,
          "apply ends with success or with the input refused");
  Require(files.Bytes() == after, "the same input a second time writes nothing");
  return 0;
}
