#pragma once

// Where the program's fields lie in the data file. Port records and user-name records share
// one grid of 126-byte records; positions are 1-based and computed in 32 bits.

#include <array>
#include <cstddef>
#include <cstdint>

namespace dockward {

inline constexpr std::int32_t kRecordLength = 126;
inline constexpr std::int32_t kFirstPortPosition = 145153;
inline constexpr std::int16_t kFirstPort = 1;
inline constexpr std::int16_t kLastPort = 400;

inline constexpr std::size_t kPortNameWidth = 20;
inline constexpr std::size_t kUserNameWidth = 40;

// The 1-based position of port's first byte.
constexpr std::int32_t PortRecordBase(std::int16_t port) {
  return (static_cast<std::int32_t>(port) - 1) * kRecordLength + kFirstPortPosition;
}

// A field of a record: its offset from the record's first byte and its width.
struct FieldSpot {
  std::int32_t offset;
  std::size_t width;
};

// A text field is a length byte followed by its characters.
struct TextFieldSpot {
  FieldSpot length;
  FieldSpot text;
};

enum class Product : std::size_t { kFuelOre, kOrganics, kEquipment };
inline constexpr std::array<Product, 3> kProducts = {Product::kFuelOre, Product::kOrganics,
                                                     Product::kEquipment};

namespace port_fields {
inline constexpr TextFieldSpot kPortName = {{0, 1}, {1, kPortNameWidth}};
inline constexpr TextFieldSpot kLastShipName = {{42, 1}, {43, kPortNameWidth}};
inline constexpr FieldSpot kStoredClass = {84, 2};
inline constexpr std::array<FieldSpot, 3> kOnHand = {{{88, 2}, {90, 2}, {92, 2}}};
inline constexpr std::array<FieldSpot, 3> kProduction = {{{94, 2}, {96, 2}, {98, 2}}};
inline constexpr std::array<FieldSpot, 3> kPriceChange = {{{100, 2}, {102, 2}, {104, 2}}};
inline constexpr FieldSpot kLastRobber = {117, 2};
} // namespace port_fields

// User u's name record is record u of the grid.
inline constexpr TextFieldSpot kUserName = {{0, 1}, {1, kUserNameWidth}};

constexpr std::int32_t UserRecordBase(std::int16_t user) {
  return static_cast<std::int32_t>(user) * kRecordLength + 1;
}

constexpr std::size_t IndexOf(Product product) {
  return static_cast<std::size_t>(product);
}

} // namespace dockward
