/*
 * Judges what a run did to the data file by comparing its bytes before and after. ChangedPositions
 * lists the differing bytes, PortOfWrittenField tells which port's record each belongs to, and
 * RequireAcceptedValues then checks the new values of the fields that changed. Positions in the
 * file count from 1, as layout::PortBase does, while offsets within a record count from 0. Fields
 * that did not change are not judged, because the generated file may hold values that no edit
 * would accept.
 */
#include "written_fields.h"

#include "fuzz_checks.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dockward::fuzzing {

namespace {

namespace layout = test::layout;

// Every byte of a port record but its unused stretches belongs to a field that an edit
// writes: the names with their length bytes, the class and the numbers.
bool IsWrittenOffset(std::size_t offset) {
  return std::ranges::none_of(layout::kPortUnused, [offset](layout::Stretch unused) {
    return offset >= unused.offset && offset < unused.offset + unused.width;
  });
}

// The fields whose values RequireAcceptedValues checks.
constexpr std::array<layout::Stretch, 15> kCheckedFields = {{
    layout::kPortNameLength,
    layout::kPortName,
    layout::kShipNameLength,
    layout::kShipName,
    layout::kStoredClass,
    layout::kOnHand[0],
    layout::kOnHand[1],
    layout::kOnHand[2],
    layout::kProduction[0],
    layout::kProduction[1],
    layout::kProduction[2],
    layout::kPriceChange[0],
    layout::kPriceChange[1],
    layout::kPriceChange[2],
    layout::kRobber,
}};

// Every byte of a port record is either unused or in one checked field, so that a field added
// to the layout, whose bytes leave the unused stretches, fails to compile here until its
// accepted values are checked.
constexpr bool ChecksEveryWrittenByte() {
  // Counts how many stretches claim each byte. A count of 0 is a byte nobody checks and 2 is an
  // overlap; both make the result false. A stretch reaching past the record indexes outside the
  // array, which is no constant expression, so that fails to compile too.
  std::array<int, layout::kRecordSize> owners{};
  const auto own = [&owners](layout::Stretch stretch) {
    for (std::size_t i = stretch.offset; i < stretch.offset + stretch.width; ++i) {
      ++owners[i];
    }
  };
  std::ranges::for_each(kCheckedFields, own);
  std::ranges::for_each(layout::kPortUnused, own);
  return std::ranges::all_of(owners, [](int count) { return count == 1; });
}

static_assert(ChecksEveryWrittenByte(),
              "a field of the layout has no check of the values its edit accepts");

// The result is an int because the magnitude of -32768 is 32768, which an int16_t cannot hold.
int Magnitude(std::int16_t value) {
  return value < 0 ? -value : value;
}

void RequireStoredName(const FieldChanges& changes, layout::Stretch length, layout::Stretch text) {
  // Length byte and text are judged as one field: a change in either has both checked, since a new
  // length over old text would also be a badly stored name.
  if (!changes.Changed(length) && !changes.Changed(text)) {
    return;
  }
  const std::size_t stored = changes.ByteAfter(length.offset);
  Require(stored >= 1 && stored <= text.width, "a written name holds 1 to 20 characters");
  // With a stored length of 6 in a text of 20 bytes, the bytes at 6 to 19 must be NUL.
  for (std::size_t i = stored; i < text.width; ++i) {
    Require(changes.ByteAfter(text.offset + i) == 0, "a written name is filled with NUL bytes");
  }
}

} // namespace

// Whole blocks that agree are passed over with one comparison, since nearly all of the file
// does.
std::vector<std::size_t> ChangedPositions(const test::Bytes& before, const test::Bytes& after) {
  // Both files must have the same length, because the loop runs over the size of before and reads
  // after at the same places; the session fuzzer requires that first.
  constexpr std::size_t kBlock = 4096;
  std::vector<std::size_t> changed;
  const std::uint8_t* const old_bytes = before.data();
  const std::uint8_t* const new_bytes = after.data();
  for (std::size_t block = 0; block < before.size(); block += kBlock) {
    // The last block may be shorter than kBlock, and comparing a full one would read past the end.
    const std::size_t length = std::min(kBlock, before.size() - block);
    if (std::memcmp(old_bytes + block, new_bytes + block, length) == 0) {
      continue;
    }
    for (std::size_t i = block; i < block + length; ++i) {
      if (old_bytes[i] != new_bytes[i]) {
        // The index counts from 0 and the reported position from 1, as PortOfWrittenField expects.
        changed.push_back(i + 1);
      }
    }
  }
  return changed;
}

std::optional<int> PortOfWrittenField(std::size_t position) {
  const std::size_t first = layout::PortBase(1);
  // Positions before the first port record or after the last belong to no port. Without the lower
  // bound, the unsigned subtraction below would wrap around.
  if (position < first || position >= layout::PortBase(layout::kPortCount) + layout::kRecordSize) {
    return std::nullopt;
  }
  // The port records lie one after another, so the quotient selects the record and the remainder
  // the byte in it. Position first + kRecordSize + 5 gives record 1 and offset 5, which is port 2,
  // provided that byte is not unused.
  const std::size_t record = (position - first) / layout::kRecordSize;
  if (!IsWrittenOffset((position - first) % layout::kRecordSize)) {
    return std::nullopt;
  }
  return static_cast<int>(record) + 1;
}

bool FieldChanges::Changed(layout::Stretch field) const {
  for (std::size_t i = 0; i < field.width; ++i) {
    // The position counts from 1, hence the - 1 where it indexes the bytes.
    const std::size_t position = base_ + field.offset + i;
    if (before_[position - 1] != after_[position - 1]) {
      return true;
    }
  }
  return false;
}

void RequireAcceptedValues(const FieldChanges& changes, int port) {
  RequireStoredName(changes, layout::kPortNameLength, layout::kPortName);
  RequireStoredName(changes, layout::kShipNameLength, layout::kShipName);
  // The generated file may already hold robber 1, which no edit accepts; it passes as long as the
  // run leaves it alone.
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
    // Signs are left out of the comparison, so a change that only flips the sign passes whatever
    // its size. From -500, a new value of 500 or 40 is accepted, while 499 is not.
    if (changes.Changed(layout::kPriceChange[product])) {
      const int before = Magnitude(changes.Before(layout::kPriceChange[product]));
      const int after = Magnitude(changes.After(layout::kPriceChange[product]));
      Require(port > 3, "ports 1 to 3 keep their price changes");
      Require(after == before || (after >= 1 && after <= 100),
              "a price change keeps its magnitude or gets a percentage 1 to 100");
    }
  }
}

} // namespace dockward::fuzzing
