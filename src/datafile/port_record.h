#pragma once

// The in-memory copy of the chosen port's record, refilled from the file at every pass.

#include "services/console/console.h"
#include "services/file/data_file.h"

#include <array>
#include <cstdint>
#include <string>

namespace dockward {

struct PortRecord {
  std::string port_name;       // 20 characters, blank-filled
  std::int16_t port_class = 0; // derived from the signs, never the stored class
  std::string last_ship_name;  // 20 characters
  std::int16_t robber = 0;
  std::string robber_name; // 40 characters; blank unless the robber is a user 1 to 150
  std::array<std::int16_t, 3> on_hand{};
  std::array<std::int16_t, 3> production{};
  std::array<std::int16_t, 3> price_change{}; // magnitudes; -32768 stays -32768
};

inline constexpr std::int16_t kFirstNamedUser = 1;
inline constexpr std::int16_t kLastNamedUser = 150;

// Whether a robber number names a user, whose name the screen then shows; any other number,
// a damaged one included, shows as "Nobody".
bool IsNamedUser(std::int16_t user);

// Reads the port's fields in their fixed order and prints the screen's empty first line on
// its way, between the stock and the production.
PortRecord LoadPortRecord(DataFile& file, Console& console, std::int16_t port);
// The same into a record kept from pass to pass, whose texts keep their storage.
void LoadPortRecord(DataFile& file, Console& console, std::int16_t port, PortRecord& record);

} // namespace dockward
