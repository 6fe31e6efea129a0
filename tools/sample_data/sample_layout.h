#pragma once

// Where the fields of cxdata.dat lie, written out for the generator alone. It doesn't share
// the program's layout on purpose: a sample file built from the program's own offsets would
// agree with every offset mistake the program makes.
//
// Offsets count from 0 here: the byte at offset k is the file's position k + 1.

#include <array>
#include <cstddef>

namespace dockward::sample {

// Every record that the program touches lies on one grid of 126-byte records.
inline constexpr std::size_t kRecordSize = 126;
inline constexpr int kUserCount = 150;
inline constexpr int kPortCount = 400;
// Port p is record 1151 + p of the grid; the file ends with port 400's last byte.
inline constexpr std::size_t kFirstPortRecord = 1152;
inline constexpr std::size_t kFileSize = (kFirstPortRecord + kPortCount) * kRecordSize;
static_assert(kFileSize == 195552);

constexpr std::size_t PortOffset(int port) {
  return (kFirstPortRecord + static_cast<std::size_t>(port) - 1) * kRecordSize;
}
static_assert(PortOffset(1) == 145153 - 1);

// User u's name record is record u of the grid.
constexpr std::size_t UserOffset(int user) {
  return static_cast<std::size_t>(user) * kRecordSize;
}

// A text field: a length byte, then the characters.
struct TextField {
  std::size_t length_offset;
  std::size_t text_offset;
  std::size_t width;
};

// Offsets within a port record.
inline constexpr TextField kPortName = {0, 1, 20};
inline constexpr TextField kLastShipName = {42, 43, 20};
inline constexpr std::size_t kStoredClassOffset = 84;
// Fuel ore, organics, equipment.
inline constexpr std::array<std::size_t, 3> kOnHandOffsets = {88, 90, 92};
inline constexpr std::array<std::size_t, 3> kProductionOffsets = {94, 96, 98};
inline constexpr std::array<std::size_t, 3> kPriceChangeOffsets = {100, 102, 104};
inline constexpr std::size_t kLastRobberOffset = 117;

// Offsets within a user-name record.
inline constexpr TextField kUserName = {0, 1, 40};

} // namespace dockward::sample
