#pragma once

// Where things lie in cxdata.dat, written out once more for the tests. The program's own
// layout is deliberately not used here: a test that computed its expectations from the
// program's offsets would agree with every offset mistake the program makes.
//
// Positions are 1-based, as the program counts them: position 1 is the first byte of the file.

#include <array>
#include <cstddef>

namespace dockward::test::layout {

// Both kinds of record lie on one grid of 126-byte records, numbered from 0.
inline constexpr std::size_t kRecordSize = 126;
inline constexpr int kPortCount = 400;
// The game's users, whose names lie in the records 1 to 150.
inline constexpr int kUserCount = 150;
// The whole file as far as the program can reach: through the last byte of port 400.
inline constexpr std::size_t kFullFileSize = 195552;

// First byte of record k of the grid.
constexpr std::size_t RecordPosition(std::size_t record) {
  return record * kRecordSize + 1;
}

// First byte of port p's record (p from 1 to 400): record 1151 + p of the grid.
constexpr std::size_t PortBase(int port) {
  return (static_cast<std::size_t>(port) - 1) * kRecordSize + 145153;
}

// First byte (the length byte) of user u's name record: record u of the grid.
constexpr std::size_t UserBase(int user) {
  return RecordPosition(static_cast<std::size_t>(user));
}

// A stretch of a record: its offset from the record's first byte and its width in bytes.
struct Stretch {
  std::size_t offset;
  std::size_t width;
};

// Fields of a port record, offsets from PortBase.
inline constexpr Stretch kPortNameLength{0, 1};
inline constexpr Stretch kPortName{1, 20};
inline constexpr Stretch kShipNameLength{42, 1};
inline constexpr Stretch kShipName{43, 20};
inline constexpr Stretch kStoredClass{84, 2};
// Fuel ore, organics, equipment.
inline constexpr std::array<Stretch, 3> kOnHand{{{88, 2}, {90, 2}, {92, 2}}};
inline constexpr std::array<Stretch, 3> kProduction{{{94, 2}, {96, 2}, {98, 2}}};
inline constexpr std::array<Stretch, 3> kPriceChange{{{100, 2}, {102, 2}, {104, 2}}};
inline constexpr Stretch kRobber{117, 2};
// The bytes of a port record that the program never touches.
inline constexpr std::array<Stretch, 5> kPortUnused{
    {{21, 21}, {63, 21}, {86, 2}, {106, 11}, {119, 7}}};

// Fields of a user-name record, offsets from UserBase.
inline constexpr Stretch kUserNameLength{0, 1};
inline constexpr Stretch kUserName{1, 40};
inline constexpr Stretch kUserUnused{41, 85};

} // namespace dockward::test::layout
