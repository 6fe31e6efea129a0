#pragma once

// What a script asks of one port: the value it wants for each field it names, the last one
// given for a field winning over the earlier ones. The port is checked as a whole against the
// record as the wanted values leave it, so the order in which they were given never matters:
// an amount on hand is held against the production it will have, a price change takes its
// sign from the class the port will have.

#include "datafile/port_record.h"
#include "dockward_ports/script_format/assignment.h"
#include "dockward_ports/script_format/port_book.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dockward::ports {

struct WantedField {
  GivenValue value;
  // The value as a message quotes it.
  std::string quoted;
  // The input line that last gave it; 0 for a command line's assignment.
  std::size_t line = 0;
};

class WantedPort {
public:
  WantedPort();
  // Takes the value over whatever an earlier line gave the field.
  void Want(const WritableField& field, WantedField wanted);
  // Takes back what an earlier line asked, as a later one gives the field as it stands.
  void Forget(const WritableField& field);
  // In the order of WritableFields(); nothing for a field not asked for.
  const std::vector<std::optional<WantedField>>& Fields() const { return fields_; }
  bool Empty() const;

private:
  std::vector<std::optional<WantedField>> fields_;
};

struct FieldRefusal {
  std::size_t line = 0;
  // "port 17: fuel_ore_on_hand 5000 is more than ten times fuel_ore_production 400: It must
  // be ...".
  std::string text;
};

// The refusals, or, when there are none, the record's bytes with every wanted field written.
struct PortVerdict {
  std::vector<FieldRefusal> refusals;
  PortBytes changed{};
};

// Every wanted field through its editor rule against the record as all the wanted fields
// leave it, the refusals before the question included, as in the editor a value equal to the
// stored one too. The record is taken as given, so that a run can check again against the
// record as it stands just before it writes.
PortVerdict CheckWantedPort(std::int16_t port, const PortBytes& stored, const WantedPort& wanted);

using WantedPorts = std::map<std::int16_t, WantedPort>;

// Each wanted port checked against its record as the book holds it; the bytes of each port
// that passes become its changed bytes. Gives the refusals of all, in the order of their lines
// and, within a line, of the record screen.
std::vector<FieldRefusal> CheckWantedPorts(PortBook& book, const WantedPorts& wanted);

// The port's wanted state checked again, against its record as the book now holds it: the
// first refusal, or nothing once the port's changed bytes are what to write.
std::optional<FieldRefusal> RecheckWantedPort(PortBook& book, std::int16_t port,
                                              const WantedPort& wanted);

} // namespace dockward::ports
