#pragma once

// Writing many fields of the data file as one: all of them or, whatever happens, none.

#include "services/file/data_file.h"

#include <cstdint>
#include <span>
#include <vector>

namespace dockward::ports {

struct FieldWrite {
  std::int32_t position = 0;
  std::span<const std::uint8_t> old_bytes;
  std::span<const std::uint8_t> new_bytes;
};

// Under the lock: checks that file is still the file its name gives (else raises 75), writes
// the journal of the old bytes, then the new bytes, brings them to the medium and removes the
// journal. A failure on the way puts the fields already written back and raises its number
// with a message that says nothing was written; where putting back fails too, the journal
// stays for the next run to finish.
void WriteFieldsJournaled(DataFile& file, const std::vector<FieldWrite>& writes);

} // namespace dockward::ports
