#pragma once

// One line of apply's input read against the records it names: the port, the value it asks for
// each field, and the robber's name it shows; every problem of the line reported.

#include "datafile/writable_fields.h"
#include "dockward_ports/output/script_output.h"
#include "dockward_ports/script_format/port_book.h"
#include "dockward_ports/script_format/wanted_state.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::ports {

// The robber's name a line gives, which is shown, never written: null, or a name.
struct GivenRobberName {
  std::size_t line = 0;
  std::optional<std::string> name;
  // A name too long to be any user's is kept only as one that matches none.
  bool matches_none = false;
};

// A member of a line as it will be taken once the whole line is found sound.
struct TakenMember {
  const WritableField* field;
  // Nothing for a value equal to the one shown, which asks for no change.
  std::optional<WantedField> wanted;
};

struct ApplyLine {
  // Nothing for a line that names no port; the port's members are taken only when the line
  // has no problem at all, so that a refused line is refused once, for what is wrong with it.
  std::optional<std::int16_t> port;
  std::vector<TakenMember> members;
  std::optional<GivenRobberName> robber_name;
  std::size_t problems = 0;
};

// Reads the line numbered number, which holds more than blanks, reporting each of its problems
// on err.
ApplyLine ReadApplyLine(PortBook& book, std::size_t number, std::string_view line,
                        ScriptOutput* err);

} // namespace dockward::ports
