#pragma once

// Writing many fields of the data file as one: all of them or, whatever happens, none. The
// order of the steps, and the one after which the run is done, are the rules at the top of
// journal.h.

#include "dockward_ports/output/script_output.h"
#include "services/file/data_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dockward::ports {

struct FieldWrite {
  std::int32_t position = 0;
  std::vector<std::uint8_t> old_bytes;
  std::vector<std::uint8_t> new_bytes;
};

// Bytes that the plan was made from, which must still be in the file when the run writes.
struct ReadBytes {
  std::int32_t position = 0;
  std::vector<std::uint8_t> bytes;
};

// What a run writes, made from the records as they stand when it is asked for.
struct WritePlan {
  // Each a field that a rule writes, in file order, its old bytes those the file holds.
  std::vector<FieldWrite> writes;
  // The records the writes' checks read: every one a write lies in, whole.
  std::vector<ReadBytes> read;
  // Writes the undo file whole and brings it and its name to the medium, raising its own
  // failure; none when the run keeps no undo file.
  std::function<void()> write_undo_file;
  std::string undo_file_name;
};

// Reads the records that the run writes again, checks its changes against them as they now
// stand and gives what to write; a refusal is raised.
using PlanWrites = std::function<WritePlan()>;

// Takes the lock, deals with a journal left beside the file (refusing with 75 what is no
// journal), and writes what plan gives through a journal, in the order of the rules. Where
// another program writes a record between plan's reading and the journal's reaching the disk,
// the run is planned again from the records as they then stand, at most three times; then it
// raises 65 naming the port. A failure before the commit point puts back what the writes
// stored and raises its number with a message that nothing was written; where putting back
// fails too, the journal stays for the next run to finish. A failure after it says that every
// change was written.
void WriteTransaction(DataFile& file, const PlanWrites& plan, ScriptOutput* err);

} // namespace dockward::ports
