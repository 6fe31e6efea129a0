/*
 * Caches a port's record and a robber's name on first use, so later calls work in memory until a
 * reload. Loading and changing both decode the record from the changed bytes, which keeps the two
 * in step, while the stored bytes move only when the file is read.
 */
#include "dockward_ports/script_format/port_book.h"

#include "datafile/fields.h"

#include <variant>

namespace dockward::ports {

namespace {

struct StoreInBytes {
  PortBytes& bytes;
  void operator()(const IntegerStore& store) const { SetIntegerIn(bytes, store.spot, store.value); }
  void operator()(const TextStore& store) const { SetTextIn(bytes, store.spot, store.text); }
};

} // namespace

// The reference stays valid as more ports are added, since std::map does not move its elements.
PortState& PortBook::Port(std::int16_t port) {
  const auto found = ports_.find(port);
  if (found != ports_.end()) {
    return found->second;
  }
  PortState& state = ports_[port];
  Load(port, state);
  return state;
}

void PortBook::Reload(std::int16_t port) {
  Load(port, Port(port));
  // Names come from the same file and may be as stale as the record was.
  users_.clear();
}

void PortBook::Load(std::int16_t port, PortState& state) {
  state.stored = ReadPortBytes(*file_, port);
  state.changed = state.stored;
  DecodePortRecord(port, state.changed, state.record);
}

std::optional<std::string> PortBook::RobberName(std::int16_t robber) {
  if (!IsNamedUser(robber)) {
    return std::nullopt;
  }
  const auto found = users_.find(robber);
  if (found != users_.end()) {
    return found->second;
  }
  return users_[robber] = ReadUserName(*file_, robber);
}

void PortBook::Change(std::int16_t port, const PortBytes& changed) {
  PortState& state = Port(port);
  state.changed = changed;
  DecodePortRecord(port, state.changed, state.record);
}

void PutStores(PortBytes& bytes, std::span<const FieldStore> stores) {
  for (const FieldStore& store : stores) {
    std::visit(StoreInBytes{bytes}, store);
  }
}

} // namespace dockward::ports
