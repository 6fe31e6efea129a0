// Whole runs on redirected standard input of arbitrary bytes against a generated data file.
// A run ends by "Q", by error 62 when the input runs out, or by the break key (or by the
// medium's own error where the medium refuses writes), and afterwards the only bytes of the
// file that differ are bytes of fields that an edit writes, each holding a value that its edit
// accepts.

#include "app/run.h"
#include "fuzz_checks.h"
#include "memory_file_system.h"
#include "services/error.h"
#include "services/file/data_file.h"
#include "session_case.h"
#include "support/data_file_builder.h"
#include "support/data_file_layout.h"
#include "support/fake_platform.h"
#include "support/file_bytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace dockward::fuzzing {

namespace {

namespace layout = test::layout;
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

// The 1-based positions at which the two files of one length differ; whole blocks that agree
// are passed over with one comparison, since nearly all of the file does.
std::vector<std::size_t> ChangedPositions(const Bytes& before, const Bytes& after) {
  constexpr std::size_t kBlock = 4096;
  std::vector<std::size_t> changed;
  const std::uint8_t* const old_bytes = before.data();
  const std::uint8_t* const new_bytes = after.data();
  for (std::size_t block = 0; block < before.size(); block += kBlock) {
    const std::size_t length = std::min(kBlock, before.size() - block);
    if (std::memcmp(old_bytes + block, new_bytes + block, length) == 0) {
      continue;
    }
    for (std::size_t i = block; i < block + length; ++i) {
      if (old_bytes[i] != new_bytes[i]) {
        changed.push_back(i + 1);
      }
    }
  }
  return changed;
}

// Every field an edit writes, length bytes and characters of the names included.
std::set<std::size_t> WrittenFieldPositions(int port) {
  const std::vector<std::size_t> positions = test::PortFieldPositions(
      port,
      {layout::kPortNameLength, layout::kPortName, layout::kShipNameLength, layout::kShipName,
       layout::kStoredClass, layout::kOnHand[0], layout::kOnHand[1], layout::kOnHand[2],
       layout::kProduction[0], layout::kProduction[1], layout::kProduction[2],
       layout::kPriceChange[0], layout::kPriceChange[1], layout::kPriceChange[2], layout::kRobber});
  return {positions.begin(), positions.end()};
}

class FieldChanges {
public:
  FieldChanges(const Bytes& before, const Bytes& after, int port)
      : before_(before), after_(after), base_(layout::PortBase(port)) {}

  bool Changed(layout::Stretch field) const {
    for (std::size_t i = 0; i < field.width; ++i) {
      const std::size_t position = base_ + field.offset + i;
      if (before_[position - 1] != after_[position - 1]) {
        return true;
      }
    }
    return false;
  }
  std::int16_t Before(layout::Stretch field) const {
    return test::Int16At(before_, base_ + field.offset);
  }
  std::int16_t After(layout::Stretch field) const {
    return test::Int16At(after_, base_ + field.offset);
  }
  std::uint8_t ByteAfter(std::size_t offset) const { return after_[base_ + offset - 1]; }

private:
  const Bytes& before_;
  const Bytes& after_;
  std::size_t base_;
};

int Magnitude(std::int16_t value) {
  return value < 0 ? -value : value;
}

void RequireStoredName(const FieldChanges& changes, layout::Stretch length, layout::Stretch text) {
  if (!changes.Changed(length) && !changes.Changed(text)) {
    return;
  }
  const std::size_t stored = changes.ByteAfter(length.offset);
  Require(stored >= 1 && stored <= text.width, "a written name holds 1 to 20 characters");
  for (std::size_t i = stored; i < text.width; ++i) {
    Require(changes.ByteAfter(text.offset + i) == 0, "a written name is filled with NUL bytes");
  }
}

// What each edit accepts, for every field that differs after the run.
void RequireAcceptedValues(const FieldChanges& changes, int port) {
  RequireStoredName(changes, layout::kPortNameLength, layout::kPortName);
  RequireStoredName(changes, layout::kShipNameLength, layout::kShipName);
  if (changes.Changed(layout::kRobber)) {
    const std::int16_t robber = changes.After(layout::kRobber);
    Require(robber == 0 || (robber >= 2 && robber <= 150), "a written robber is 0 or 2 to 150");
  }
  if (changes.Changed(layout::kStoredClass)) {
    const std::int16_t stored_class = changes.After(layout::kStoredClass);
    Require(port > 4, "the classes of ports 1 to 4 are never written");
    Require(stored_class >= 1 && stored_class <= 8, "a written class is 1 to 8");
  }
  for (std::size_t product = 0; product < 3; ++product) {
    if (changes.Changed(layout::kOnHand[product])) {
      const std::int16_t amount = changes.After(layout::kOnHand[product]);
      Require(amount >= 0 && amount <= 32760, "a written amount on hand is 0 to 32760");
    }
    if (changes.Changed(layout::kProduction[product])) {
      const std::int16_t amount = changes.After(layout::kProduction[product]);
      Require(amount >= 0 && amount <= 3270, "a written production is 0 to 3270");
    }
    if (changes.Changed(layout::kPriceChange[product])) {
      const int before = Magnitude(changes.Before(layout::kPriceChange[product]));
      const int after = Magnitude(changes.After(layout::kPriceChange[product]));
      Require(port > 3, "ports 1 to 3 keep their price changes");
      Require(after == before || (after >= 1 && after <= 100),
              "a price change keeps its magnitude or gets a percentage 1 to 100");
    }
  }
}

void RequireOnlyFieldsChanged(const Bytes& before, const Bytes& after, int port) {
  Require(before.size() == after.size(), "the data file keeps its length");
  const std::set<std::size_t> writable = WrittenFieldPositions(port);
  for (std::size_t position : ChangedPositions(before, after)) {
    Require(writable.contains(position), "only the fields the edits write change");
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
