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

// The widths of the integer fields that the record's accessors read and write: a byte, and a
// 16-bit integer least significant byte first.
constexpr bool IsIntegerWidth(std::size_t width) {
  return width == 1 || width == 2;
}

// Never defined: an integer field of another width calls it while compiling, which stops the
// compiler with this name in its message.
void AnIntegerFieldIsOneOrTwoBytesWide();

// An integer field of a record. It can only be made when compiling, and only with a width that
// the accessors take, so that a field of any other width fails to compile instead of being
// read or written as two bytes.
struct IntegerSpot {
  std::int32_t offset;
  std::size_t width;

  consteval IntegerSpot(std::int32_t at, std::size_t bytes) : offset(at), width(bytes) {
    if (!IsIntegerWidth(bytes)) {
      AnIntegerFieldIsOneOrTwoBytesWide();
    }
  }
  constexpr operator FieldSpot() const { return {offset, width}; }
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
inline constexpr IntegerSpot kStoredClass = {84, 2};
inline constexpr std::array<IntegerSpot, 3> kOnHand = {{{88, 2}, {90, 2}, {92, 2}}};
inline constexpr std::array<IntegerSpot, 3> kProduction = {{{94, 2}, {96, 2}, {98, 2}}};
inline constexpr std::array<IntegerSpot, 3> kPriceChange = {{{100, 2}, {102, 2}, {104, 2}}};
inline constexpr IntegerSpot kLastRobber = {117, 2};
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
