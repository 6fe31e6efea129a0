#pragma once

// What the fuzzers of the editing surfaces hold a data file to after a run: which bytes
// changed, that each lies in a field an edit writes, and that each changed field holds a value
// that its edit accepts.

#include "datafile_builder/data_file_layout.h"
#include "datafile_builder/file_bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dockward::fuzzing {

// The 1-based positions at which the two files of one length differ.
std::vector<std::size_t> ChangedPositions(const test::Bytes& before, const test::Bytes& after);

// The port whose record holds the position, when a field that an edit writes lies there; none
// for the unused stretches, the user-name records and everything else.
std::optional<int> PortOfWrittenField(std::size_t position);

// One port's fields before and after a run.
class FieldChanges {
public:
  FieldChanges(const test::Bytes& before, const test::Bytes& after, int port)
      : before_(before), after_(after), base_(test::layout::PortBase(port)) {}

  bool Changed(test::layout::Stretch field) const;
  std::int16_t Before(test::layout::Stretch field) const {
    return test::Int16At(before_, base_ + field.offset);
  }
  std::int16_t After(test::layout::Stretch field) const {
    return test::Int16At(after_, base_ + field.offset);
  }
  std::uint8_t ByteAfter(std::size_t offset) const { return after_[base_ + offset - 1]; }

private:
  const test::Bytes& before_;
  const test::Bytes& after_;
  std::size_t base_;
};

// What each edit accepts, for every field of the port that differs after the run.
void RequireAcceptedValues(const FieldChanges& changes, int port);

} // namespace dockward::fuzzing
