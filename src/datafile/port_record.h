#pragma once

// The in-memory copy of a port's record, refilled from the file at every pass.

#include "datafile/layout.h"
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

  bool operator==(const PortRecord&) const = default;
};

// The numbers a port's last robber is stored as: the game's users 1 to 150 have names, which
// the screen shows; the robber edit takes 2 to 150, or nobody.
inline constexpr std::int16_t kNobody = 0;
inline constexpr std::int16_t kFirstNamedUser = 1;
inline constexpr std::int16_t kLastNamedUser = 150;
inline constexpr std::int16_t kFirstRobber = 2;

// Whether a robber number names a user, whose name the screen then shows; any other number,
// a damaged one included, shows as "Nobody".
bool IsNamedUser(std::int16_t user);

// The load's two parts, in the order read: the editor prints its screen's first line between
// them, so that a failing read of the production comes after it.
enum class LoadPart { kWhole, kUpToStock, kProduction };

// Reads the port's fields one at a time in their fixed order into a record kept from pass to
// pass, whose texts keep their storage: the whole record, or one part of it.
void LoadPortRecord(DataFile& file, std::int16_t port, PortRecord& record,
                    LoadPart part = LoadPart::kWhole);

// A port's whole record as stored, for a program that reads each record once.
using PortBytes = std::array<std::uint8_t, static_cast<std::size_t>(kRecordLength)>;

// One read of the record; what lies beyond the end of the file reads as zero bytes.
PortBytes ReadPortBytes(DataFile& file, std::int16_t port);
// The record as LoadPortRecord fills it from the same bytes; the robber's name, which lies in
// another record, is left blank.
void DecodePortRecord(std::int16_t port, const PortBytes& bytes, PortRecord& record);
// A user's name cut to its length byte, in one read of its record.
std::string ReadUserName(DataFile& file, std::int16_t user);

} // namespace dockward
