#include "datafile/fields.h"

#include "services/conversion/text.h"

#include <algorithm>
#include <array>
#include <span>

namespace dockward {

std::int16_t GetInteger(DataFile& file, std::int32_t base, FieldSpot spot) {
  std::array<std::uint8_t, 2> bytes{};
  GetField(file, base + spot.offset, bytes);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

void PutInteger(DataFile& file, std::int32_t base, FieldSpot spot, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  const std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(bits & 0xFF),
                                             static_cast<std::uint8_t>(bits >> 8)};
  PutField(file, base + spot.offset, bytes);
}

void GetText(DataFile& file, std::int32_t base, TextFieldSpot spot, std::string& text) {
  std::array<std::uint8_t, 1> length{};
  GetField(file, base + spot.length.offset, length);
  // No text field is wider than a length byte can count.
  std::array<std::uint8_t, 255> buffer{};
  const auto characters = std::span(buffer).first(std::min(spot.text.width, buffer.size()));
  GetField(file, base + spot.text.offset, characters);
  const std::size_t kept = std::min<std::size_t>(length[0], characters.size());
  text.assign(reinterpret_cast<const char*>(characters.data()), kept);
  text.resize(spot.text.width, ' ');
}

void PutText(DataFile& file, std::int32_t base, TextFieldSpot spot, std::string_view text) {
  const std::string kept = LeftPart(text, static_cast<int>(spot.text.width));
  const std::array<std::uint8_t, 1> length = {static_cast<std::uint8_t>(kept.size())};
  const std::string field = kept + RepeatChar(static_cast<int>(spot.text.width - kept.size()), 0);
  PutField(file, base + spot.length.offset, length);
  PutField(file, base + spot.text.offset,
           std::span(reinterpret_cast<const std::uint8_t*>(field.data()), field.size()));
}

} // namespace dockward
