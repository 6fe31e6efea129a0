#pragma once

// The ports a run has read: each record's bytes as stored and as the accepted changes so far
// leave them, and the record a pass of the editor would load from the changed bytes.

#include "datafile/field_rules.h"
#include "datafile/port_record.h"
#include "services/file/data_file.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace dockward::ports {

struct PortState {
  PortBytes stored{};
  PortBytes changed{};
  // Loaded from changed, as the next pass of the editor would load it.
  PortRecord record;
};

class PortBook {
public:
  explicit PortBook(DataFile& file) : file_(&file) {}

  // The port's state, its record read once on first asking.
  PortState& Port(std::int16_t port);
  // The name the record screen shows for a robber: a user's name cut to its length for the
  // users 1 to 150, nothing for any other number.
  std::optional<std::string> RobberName(std::int16_t robber);
  // Reads the port's record again, as the file now holds it, and forgets its changes.
  void Reload(std::int16_t port);
  // Takes the bytes as the port's changed bytes and loads its record from them again.
  void Change(std::int16_t port, const PortBytes& changed);

  const std::map<std::int16_t, PortState>& Ports() const { return ports_; }
  DataFile& File() { return *file_; }

private:
  void Load(std::int16_t port, PortState& state);

  DataFile* file_;
  std::map<std::int16_t, PortState> ports_;
  std::map<std::int16_t, std::string> users_;
};

// Writes each store into the record's bytes, in order.
void PutStores(PortBytes& bytes, std::span<const FieldStore> stores);

} // namespace dockward::ports
