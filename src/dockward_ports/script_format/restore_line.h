#pragma once

// The way back from one state of a port's record to another, as a line of apply's input: what
// diff prints and what an undo file holds.

#include "datafile/port_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dockward::ports {

struct RestoreLine {
  // The line with its line end; empty when no writable value differs.
  std::string text;
  // What apply would refuse of the line, such as an empty name or a damaged number:
  // "port 7: last_ship \"\" is not 1 to 20 characters long".
  std::vector<std::string> refusals;
};

// The line that makes a port whose record holds from hold what to holds: port, then each
// writable key whose value differs, with to's value, in the order of the record screen; the
// line is read and checked as apply reads and checks it, against from.
RestoreLine MakeRestoreLine(std::int16_t port, const PortBytes& from, const PortBytes& to);

} // namespace dockward::ports
